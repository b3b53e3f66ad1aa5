/*
 * Copies an open file's stream fields into the record passed to the effects, splitting three of
 * its flags into separate booleans.
 */
#include "plugin/InputFileInfo.h"

#include "plugin/InputFile.h"
#include "plugin/InputPlugin.h"

namespace Plugin {

Effect::InputFileInfo describeInputFile(const InputFile& file)
{
    Effect::InputFileInfo info;
    info.video = (file.flags & InputFile::HasVideo) != 0;
    info.audio = (file.flags & InputFile::HasAudio) != 0;
    info.videoFrameCount = file.frameCount;
    info.multiTrack = (file.flags & InputFile::MultiTrack) != 0;
    info.pixelFormat = file.pixelFormat;
    info.rate = file.rate;
    info.scale = file.scale;
    info.videoTrackCount = file.videoTrackCount;
    info.audioSampleCount = file.audioSampleCount;
    info.sampleRate = file.sampleRate;
    info.audioTrackCount = file.audioTrackCount;
    info.width = file.width;
    info.height = file.height;
    info.channelCount = file.channelCount;
    info.audioFormatTag = file.audioFormatTag;
    info.bitsPerSample = file.bitsPerSample;
    // The plugin pointer is set by InputService::openFile only after the reader has made the file;
    // until then the name stays empty. The reader must still be alive here.
    info.readerName = file.plugin ? file.plugin->name : std::wstring();
    return info;
}

}  // namespace Plugin
