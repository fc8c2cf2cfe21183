/* Stand-in for checks on Linux: the dispatch calls the macOS backend makes. */
#pragma once

#pragma clang assume_nonnull begin

@protocol OS_dispatch_queue
@end
typedef id<OS_dispatch_queue> dispatch_queue_t;
typedef void (^dispatch_block_t)(void);

#ifdef __cplusplus
extern "C" {
#endif
dispatch_queue_t dispatch_get_main_queue(void);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
#ifdef __cplusplus
}
#endif

#pragma clang assume_nonnull end
