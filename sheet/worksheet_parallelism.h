#pragma once
// How the work-sheet reader and writer split large files among worker
// threads. The cells and bytes are the same for every setting; only the
// time differs, so tests may force the threaded paths on tiny files.

#include <cstddef>
#include <functional>

struct WorkSheetParallelism {
    unsigned blocks = 0;                    // worker threads of a file; 0: one per core, at most 8
    std::size_t threadedFromBytes = 1 << 20;  // smaller files are read on one thread
    std::size_t readBytes = 1u << 18;       // bytes a reading worker takes in at a time
    long rowsPerBlock = 8192;               // rows one writer block formats
    // The reader's pieces, cut as for `blocks` workers, parsed in turn on
    // the calling thread: the same cells without starting a thread.
    bool piecesOnCallingThread = false;
    // Runs between the reader's count of the pieces and their parse, where
    // tests write the file anew as another program may do meanwhile.
    std::function<void()> afterSurvey;
    // Runs after each read of the one-pass reader (atEnd: the read met the
    // file's end), where tests write the file anew in the same way.
    std::function<void(bool atEnd)> afterOnePassRead;
    // Runs after each buffer a worker of the pieces reads (one worker at a
    // time), where tests write the file anew in the same way.
    std::function<void()> afterBlockRead;
};

const WorkSheetParallelism& CurrentWorkSheetParallelism();
// The worker threads (writer blocks per step) that the current setting gives on this machine.
unsigned WorkSheetBlocks();
void SetWorkSheetParallelismForTesting(const WorkSheetParallelism& setting);
