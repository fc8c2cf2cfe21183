// nil where Foundation requires an object.
#import <Foundation/Foundation.h>

NSLocale* localeFor(NSString* identifier) {
#ifdef MISTAKE
  (void)identifier;
  return [NSLocale localeWithLocaleIdentifier:nil];
#else
  return [NSLocale localeWithLocaleIdentifier:identifier];
#endif
}
