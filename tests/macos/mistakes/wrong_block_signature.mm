// A tap block without the time parameter the audio engine passes.
#import <AVFoundation/AVFoundation.h>

void tap(AVAudioInputNode* node, AVAudioFormat* format) {
#ifdef MISTAKE
  [node installTapOnBus:0
             bufferSize:1024
                 format:format
                  block:^(AVAudioPCMBuffer* buffer) {
                    (void)buffer;
                  }];
#else
  [node installTapOnBus:0
             bufferSize:1024
                 format:format
                  block:^(AVAudioPCMBuffer* buffer, AVAudioTime* when) {
                    (void)buffer;
                    (void)when;
                  }];
#endif
}
