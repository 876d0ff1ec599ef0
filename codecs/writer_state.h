// The writers keep the depth of the last picture they wrote in their module's options, for
// their export dialogs to show. A thread that writes alongside others (a worker of a batch
// export) leaves that state alone: while a ScopedStatelessWriting lives on a thread, the
// writers it runs record nothing.
#pragma once

class ScopedStatelessWriting {
public:
    ScopedStatelessWriting();
    ~ScopedStatelessWriting();
    ScopedStatelessWriting(const ScopedStatelessWriting&) = delete;
    ScopedStatelessWriting& operator=(const ScopedStatelessWriting&) = delete;

private:
    bool previous_;
};

// False on a thread inside a ScopedStatelessWriting.
bool WritersRecordState();
