/*
 * Lets the decoders count video packets and run the hook.
 */
#pragma once

namespace Platform::Codec {

void countVideoPacket();
void runBeforeDecodeHook();

}  // namespace Platform::Codec
