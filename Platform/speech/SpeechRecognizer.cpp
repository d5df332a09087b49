#include "Platform/speech/SpeechRecognizer.h"

#include "Platform/files/FileReading.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <unistd.h>

namespace Platform {
namespace {

// Where Debian's model package puts the model; the first complete one wins.
constexpr const char* modelFolders[] = {"/usr/share/pocketsphinx/model/en-us",
                                        "/usr/local/share/pocketsphinx/model/en-us"};
constexpr const char* acousticModel = "en-us";
constexpr const char* languageModel = "en-us.lm.bin";
constexpr const char* dictionary = "cmudict-en-us.dict";

// The reference decoder reads this many samples at a time and looks at its voice detector after each read; reading
// the same way splits utterances at the same places, so the words come out the same.
constexpr std::size_t chunkSamples = 2048;

// PocketSphinx writes its configuration and progress to standard error unless told not to; its log target is one
// setting for the whole process.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

struct FreeDecoder {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
struct FreeConfig {
    void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};

std::int16_t toPcm16(float sample) {
    // The same scaling and clipping as libswresample's float to 16-bit conversion.
    float scaled = std::isfinite(sample) ? std::nearbyint(sample * 32768.0f) : 0.0f;
    return std::int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Reads up to `count` floats; fewer only at the end of the file.
std::size_t readSamples(int fd, float* samples, std::size_t count, const std::filesystem::path& path) {
    auto* bytes = reinterpret_cast<char*>(samples);
    std::size_t wanted = count * sizeof(float);
    std::size_t done = 0;
    while (done < wanted) {
        ssize_t got = ::read(fd, bytes + done, wanted - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("read", path, errno);
        }
        if (got == 0) break;
        done += std::size_t(got);
    }
    return done / sizeof(float);
}

} // namespace

struct SpeechRecognizer::Impl {
    std::unique_ptr<cmd_ln_t, FreeConfig> config;
    std::unique_ptr<ps_decoder_t, FreeDecoder> decoder;
    int frameRate = 100;

    // Appends the decoded words of the utterance that just ended.
    void collect(std::vector<RecognizedWord>& words, const std::function<void(const RecognizedWord&)>& onWord) {
        for (ps_seg_t* segment = ps_seg_iter(decoder.get()); segment; segment = ps_seg_next(segment)) {
            const char* token = ps_seg_word(segment);
            if (!token || isFillerToken(token)) continue;
            int firstFrame = 0;
            int lastFrame = 0;
            ps_seg_frames(segment, &firstFrame, &lastFrame);
            // The last frame is the word's own: its end is where that frame ends.
            RecognizedWord word{std::string(withoutPronunciationTag(token)), double(firstFrame) / frameRate,
                                double(lastFrame + 1) / frameRate};
            if (onWord) onWord(word);
            words.push_back(std::move(word));
        }
    }
};

std::optional<std::filesystem::path> SpeechRecognizer::installedModelFolder() {
    for (const char* folder : modelFolders) {
        std::filesystem::path base(folder);
        std::error_code error;
        if (std::filesystem::is_directory(base / acousticModel, error) &&
            std::filesystem::is_regular_file(base / languageModel, error) &&
            std::filesystem::is_regular_file(base / dictionary, error))
            return base;
    }
    return std::nullopt;
}

SpeechRecognizer::SpeechRecognizer() : impl_(std::make_unique<Impl>()) {
    silenceLibraryLog();
    auto folder = installedModelFolder();
    if (!folder) throw SpeechRecognizerError("the speech model is not installed");
    std::string hmm = (*folder / acousticModel).string();
    std::string lm = (*folder / languageModel).string();
    std::string dict = (*folder / dictionary).string();
    impl_->config.reset(
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict", dict.c_str(), nullptr));
    if (!impl_->config) throw SpeechRecognizerError("the speech recogniser's settings were refused");
    impl_->decoder.reset(ps_init(impl_->config.get()));
    if (!impl_->decoder) throw SpeechRecognizerError("the speech model could not be loaded");
    impl_->frameRate = std::max(1, int(cmd_ln_int32_r(impl_->config.get(), "-frate")));
}

SpeechRecognizer::~SpeechRecognizer() = default;

SpeechRecognizer::Outcome SpeechRecognizer::recognizeFile(const std::filesystem::path& samples,
                                                          const std::function<void(const RecognizedWord&)>& onWord,
                                                          std::stop_token stop) {
    UniqueFd fd = openRegularFile(samples, LinkPolicy::refuse);
    ps_decoder_t* decoder = impl_->decoder.get();
    Outcome outcome;
    if (ps_start_utt(decoder) < 0) throw SpeechRecognizerError("the speech recogniser could not start");
    bool inUtterance = false;
    std::vector<float> floats(chunkSamples);
    std::vector<std::int16_t> pcm(chunkSamples);
    while (std::size_t count = readSamples(fd.get(), floats.data(), chunkSamples, samples)) {
        if (stop.stop_requested()) {
            ps_end_utt(decoder);
            outcome.stopped = true;
            return outcome;
        }
        std::transform(floats.begin(), floats.begin() + std::ptrdiff_t(count), pcm.begin(), toPcm16);
        if (ps_process_raw(decoder, pcm.data(), count, FALSE, FALSE) < 0)
            throw SpeechRecognizerError("the speech recogniser failed");
        bool inSpeech = ps_get_in_speech(decoder) != 0;
        if (inSpeech) inUtterance = true;
        if (!inSpeech && inUtterance) {
            ps_end_utt(decoder);
            impl_->collect(outcome.words, onWord);
            if (ps_start_utt(decoder) < 0) throw SpeechRecognizerError("the speech recogniser could not start");
            inUtterance = false;
        }
    }
    ps_end_utt(decoder);
    if (inUtterance) impl_->collect(outcome.words, onWord);
    // A stop asked for while the last utterance was decoded still counts: the caller has moved on.
    outcome.stopped = stop.stop_requested();
    return outcome;
}

bool SpeechRecognizer::isFillerToken(std::string_view token) {
    auto wrapped = [&](std::string_view open, std::string_view close) {
        return token.size() >= open.size() + close.size() && token.starts_with(open) && token.ends_with(close);
    };
    return token.empty() || wrapped("<", ">") || wrapped("[", "]") || wrapped("++", "++");
}

std::string_view SpeechRecognizer::withoutPronunciationTag(std::string_view token) {
    if (token.size() < 4 || token.back() != ')') return token;
    auto open = token.rfind('(');
    if (open == std::string_view::npos || open == 0 || open + 2 >= token.size()) return token;
    auto digits = token.substr(open + 1, token.size() - open - 2);
    bool allDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    return allDigits ? token.substr(0, open) : token;
}

} // namespace Platform
