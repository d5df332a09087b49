#pragma once

// The files the exports under way in this process are writing. An export writes its movie under a name of its own and
// gives it the chosen name only as it ends, so until then nothing stands at that name: a proposal asks here too, or a
// second export started meanwhile would propose the same file and replace the first one's movie when it ended.
//
// Any thread: claims are made and dropped on the main thread, proposals ask on the pool.

#include <filesystem>

namespace App::ExportsUnderWay {

// Marks `file` as being written for as long as the claim lives. Two claims of one file (a person may choose it twice)
// leave it marked until both have gone.
class Claim {
public:
    explicit Claim(std::filesystem::path file);
    ~Claim();
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

private:
    std::filesystem::path file_;
};

// Whether an export under way is writing `file`. Paths are compared as written, dots and doubled separators aside: no
// disk is read.
bool writing(const std::filesystem::path& file);

} // namespace App::ExportsUnderWay
