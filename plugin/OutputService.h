#pragma once

namespace Plugin {

// Stand-in: no output writer, worker or plug-in exists yet. Start-up creates and releases it in its place.
class OutputService {
public:
    OutputService();
    ~OutputService();
    OutputService(const OutputService&) = delete;
    OutputService& operator=(const OutputService&) = delete;
};

}  // namespace Plugin
