/*
 * Finds which words of a sentence were heard in a recording of 16-bit samples. The score method
 * splits the sentence into tokens with dictionary keys, writes a small language model that favours
 * them, decodes the samples with it and aligns the recognised words with the sentence in order.
 * The dictionary and decoder are loaded at the first scoring and kept, and a failed load is
 * remembered too. A mutex lets one scoring at a time use the decoder. ScoreJob runs a scoring in
 * the background, or when taken in a browser build.
 */
#include "speech/SentenceScorer.h"

// A browser build has no recogniser (nor its 40 MB model): there the scorer says it has no model.
#if !defined(__EMSCRIPTEN__)
#include <pocketsphinx.h>
#endif
#include <unistd.h>
#if QUORVEL_SPHINX_AT_FIRST_USE
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <type_traits>

#include "base/Log.h"

namespace stage::speech {
namespace {

// The per-sentence model: half the chance on the sentence's own words, half spread over the rest of
// the dictionary; after each word of the sentence its successor is likely. Found by trying flite
// voices against sentences of the bank: the sentence read whole comes through whole, another
// sentence comes through as itself.
constexpr double kSentenceShare = 0.5;
constexpr double kNextWord = 0.7;
// Weight put on a word's single-word chance when the pair it forms with the word before is not in
// the model.
constexpr double kBackoff = 0.3;
// Less than this much sound is not a reading (a tap at once, a click).
constexpr size_t kMinSamples = 16000 / 4;
// Compared with the root mean square of 16-bit samples, whose full scale is 32767.
constexpr double kSilentRms = 150.0;

bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The keys of one whitespace-separated token: hyphens separate words, an apostrophe inside a word
// stays ("don't"); a letter outside ASCII ("café") leaves the word unscorable.
std::vector<std::string> keysOf(const std::string& token) {
    std::string text;
    for (size_t i = 0; i < token.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(token[i]);
        // The curly apostrophes U+2019 and U+2018 take three bytes in UTF-8; both become the plain
        // one, so that either spelling of "don't" gives the same key. The length test keeps the
        // lookahead inside the token.
        if (c == 0xE2 && i + 2 < token.size() && static_cast<unsigned char>(token[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(token[i + 2]) == 0x99 ||
             static_cast<unsigned char>(token[i + 2]) == 0x98)) {
            text += '\'';
            i += 2;
        } else if (c >= 0x80) {
            // One such byte drops the whole token, including hyphenated parts that were plain
            // ASCII.
            return {};
        } else {
            text += static_cast<char>(c);
        }
    }
    std::vector<std::string> keys;
    std::string key;
    // Ends the current key, if there is one. Trailing apostrophes are trimmed, so "dogs'" gives
    // "dogs".
    auto flush = [&] {
        while (!key.empty() && key.back() == '\'') key.pop_back();
        if (!key.empty()) keys.push_back(key);
        key.clear();
    };
    // Other punctuation is skipped without splitting: "well-known," gives "well" and "known", and
    // "o.k." gives "ok". A leading apostrophe is dropped because the key is still empty. A digit
    // makes the whole token unscorable, so "3rd" gives no keys.
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (isLetter(c))
            key += static_cast<char>(tolower(c));
        else if (c == '\'' && !key.empty())
            key += '\'';
        else if (c == '-' || c == '/')
            flush();
        else if (isdigit(c))
            return {};
    }
    flush();
    return keys;
}

double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    // Summed as double, since a few loud squares would already overflow a 32-bit integer.
    for (int16_t v : samples) sum += double(v) * v;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

}  // namespace

// Keeps each token's text as written, punctuation included, next to its keys. A token without keys
// stays in the list, so the words still follow the sentence; which of them are scored is decided
// later, in score.
std::vector<MarkedWord> splitSentence(const std::string& sentence) {
    std::vector<MarkedWord> words;
    std::istringstream in(sentence);
    std::string token;
    while (in >> token) {
        MarkedWord word;
        word.text = token;
        word.keys = keysOf(token);
        words.push_back(std::move(word));
    }
    return words;
}

// Sets heard on each word and returns how many were heard. The scored flags must be set
// beforehand, because unscored words give no keys to the alignment.
int markHeard(std::vector<MarkedWord>& words, const std::vector<std::string>& heard) {
    // The longest run of the sentence's keys found in order among the words heard.
    std::vector<std::pair<size_t, std::string>> keys;
    for (size_t w = 0; w < words.size(); ++w)
        if (words[w].scored)
            for (const std::string& k : words[w].keys) keys.emplace_back(w, k);
    size_t n = keys.size(), m = heard.size();
    // best[i][j] is the longest in-order match between keys from i on and heard words from j on.
    // The extra row and column of zeros stand for an exhausted list, and filling backwards makes
    // the cells each step needs ready.
    std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            best[i][j] = keys[i].second == heard[j] ? best[i + 1][j + 1] + 1
                                                    : std::max(best[i + 1][j], best[i][j + 1]);
    std::vector<int> matched(words.size(), 0), total(words.size(), 0);
    for (const auto& k : keys) ++total[k.first];
    // Walks one best alignment forwards. For "the cat sat" heard as "the mat sat", "the" matches;
    // "cat" against "mat" is a tie at 1, which skips the key "cat"; then "mat" is skipped because
    // "sat" still matches after it. Two words are heard.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (keys[i].second == heard[j]) {
            ++matched[keys[i].first];
            ++i;
            ++j;
        } else if (best[i + 1][j] >= best[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    int count = 0;
    for (size_t w = 0; w < words.size(); ++w) {
        // A hyphenated word counts only when all its keys matched: "well-known" with just "well"
        // heard has 1 of 2. The scored test is needed because an unscored word has 0 of 0, which
        // would pass as equal.
        words[w].heard = words[w].scored && matched[w] == total[w];
        if (words[w].heard) ++count;
    }
    return count;
}

#if defined(__EMSCRIPTEN__)
struct SentenceScorer::Decoder {};
#else
namespace {

// The recogniser's calls. On the desktop its library (with sphinxbase, BLAS, LAPACK and Fortran's
// runtime under it, seven libraries) is loaded at the first scoring rather than at every launch,
// where loading them took longer than a bare SDL program's whole loading; elsewhere it is linked in.
struct Sphinx {
    // The linked-in variant of loadSphinx fills these members by position, so their order must
    // match its list. Swapping two of the same signature, such as startUtt and endUtt, would still
    // compile.
    decltype(&::cmd_ln_init) cmdLnInit;
    decltype(&::cmd_ln_free_r) cmdLnFree;
    decltype(&::ps_args) args;
    decltype(&::ps_init) init;
    decltype(&::ps_free) free;
    decltype(&::ps_get_logmath) logmath;
    decltype(&::ngram_model_read) ngramRead;
    decltype(&::ngram_model_free) ngramFree;
    decltype(&::ps_set_lm) setLm;
    decltype(&::ps_set_search) setSearch;
    decltype(&::ps_start_utt) startUtt;
    decltype(&::ps_process_raw) processRaw;
    decltype(&::ps_end_utt) endUtt;
    decltype(&::ps_get_hyp) hyp;
};

#if QUORVEL_SPHINX_AT_FIRST_USE
// Loaded once; a library that cannot be loaded is reported with dlopen's reason at each scorer's
// load, as a missing model is.
const Sphinx* loadSphinx(std::string& error) {
    static Sphinx api{};
    static std::string failed;
    static bool loaded = false;
    if (loaded) return &api;
    // A failure is kept for the life of the process, so later calls report it without trying
    // again.
    if (!failed.empty()) {
        error = failed;
        return nullptr;
    }
    // The runtime's name first (the -dev package's link to it may be missing).
    void* lib = nullptr;
    // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load instead
    // of a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    for (const char* name : {"libpocketsphinx.so.3", "libpocketsphinx.so"})
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) {
        // When both names fail, dlerror describes the last attempt, the one without the version.
        // It may return null, hence the "?".
        const char* why = dlerror();
        failed = error = std::string("the recogniser's library cannot be loaded (") + (why ? why : "?") + ")";
        return nullptr;
    }
    // Looks up one function and casts it to the slot's own pointer type. Only the first missing
    // symbol is recorded, and the remaining lookups still run.
    auto take = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, symbol));
        if (!slot && failed.empty()) failed = std::string("the recogniser's library has no ") + symbol;
    };
    take(api.cmdLnInit, "cmd_ln_init");
    take(api.cmdLnFree, "cmd_ln_free_r");
    take(api.args, "ps_args");
    take(api.init, "ps_init");
    take(api.free, "ps_free");
    take(api.logmath, "ps_get_logmath");
    take(api.ngramRead, "ngram_model_read");
    take(api.ngramFree, "ngram_model_free");
    take(api.setLm, "ps_set_lm");
    take(api.setSearch, "ps_set_search");
    take(api.startUtt, "ps_start_utt");
    take(api.processRaw, "ps_process_raw");
    take(api.endUtt, "ps_end_utt");
    take(api.hyp, "ps_get_hyp");
    if (!failed.empty()) {
        error = failed;
        return nullptr;
    }
    // Set only once every symbol was found, so callers never get a partly filled table.
    loaded = true;
    return &api;
}
#else
const Sphinx* loadSphinx(std::string&) {
    static const Sphinx api{&cmd_ln_init,    &cmd_ln_free_r,    &ps_args,          &ps_init,   &ps_free,
                            &ps_get_logmath, &ngram_model_read, &ngram_model_free, &ps_set_lm, &ps_set_search,
                            &ps_start_utt,   &ps_process_raw,   &ps_end_utt,       &ps_get_hyp};
    return &api;
}
#endif

}  // namespace

struct SentenceScorer::Decoder {
    const Sphinx* api = nullptr;
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    // Also runs when load gives up halfway, so either pointer may be null. The decoder goes before
    // the configuration it was made from.
    ~Decoder() {
        if (ps) api->free(ps);
        if (config) api->cmdLnFree(config);
    }
};
#endif

SentenceScorer::SentenceScorer(std::string modelDir, std::string dictPath, std::string workDir)
    : modelDir_(std::move(modelDir)), dictPath_(std::move(dictPath)), workDir_(std::move(workDir)) {}

// Defined here, where Decoder is a complete type and can be destroyed.
SentenceScorer::~SentenceScorer() = default;

// Reads the dictionary, then gets the recogniser's functions, then builds the decoder. Success and
// failure are both kept: after a failure this scorer returns the same error without trying again.
bool SentenceScorer::load(std::string& error) {
#if defined(__EMSCRIPTEN__)
    loadError_ = error = "no recogniser in the browser build";
    return false;
#endif
    if (decoder_) return true;
    if (!loadError_.empty()) {
        error = loadError_;
        return false;
    }
    std::ifstream dict(dictPath_);
    std::set<std::string> words;
    for (std::string line; std::getline(dict, line);) {
        // The word ends at the first space or tab. Alternative pronunciations carry a number in
        // brackets, so "read(2)" is cut to "read" and the set merges it with the plain entry.
        std::string word = line.substr(0, line.find_first_of(" \t"));
        size_t paren = word.find('(');
        if (paren != std::string::npos) word.resize(paren);
        if (!word.empty()) words.insert(word);
    }
    if (words.empty()) {
        loadError_ = error = "no pronunciations in " + dictPath_;
        return false;
    }
    // The set hands the words over sorted and without duplicates; known relies on that order for
    // its binary search.
    vocabulary_.assign(words.begin(), words.end());
#if !defined(__EMSCRIPTEN__)
    std::string reason;
    const Sphinx* api = loadSphinx(reason);
    if (!api) {
        loadError_ = error = reason;
        return false;
    }
    auto decoder = std::make_unique<Decoder>();
    decoder->api = api;
    // The argument list is variadic and ends at the null pointer. Sending the log to /dev/null
    // keeps the recogniser's own messages out of the program's output.
    decoder->config = api->cmdLnInit(nullptr, api->args(), TRUE, "-hmm", modelDir_.c_str(), "-dict",
                                     dictPath_.c_str(), "-logfn", "/dev/null", nullptr);
    if (decoder->config) decoder->ps = api->init(decoder->config);
    if (!decoder->ps) {
        loadError_ = error = "the recogniser could not load the model in " + modelDir_;
        return false;
    }
    // Stored only when complete, so a non-null decoder_ means that the vocabulary, functions and
    // model are all ready.
    decoder_ = std::move(decoder);
#endif
    return true;
}

bool SentenceScorer::known(const std::string& key) {
    return std::binary_search(vocabulary_.begin(), vocabulary_.end(), key);
}

// Writes an ARPA model with every dictionary word as a 1-gram and the sentence's neighbouring
// pairs as 2-grams. At least one word must be scored, or the share per own word would divide by
// zero. Scored keys are all in the dictionary, so the count of other words cannot go below zero.
bool SentenceScorer::writeModel(const std::vector<MarkedWord>& words, const std::string& path) const {
    std::vector<std::string> chain = {"<s>"};
    std::set<std::string> own;
    for (const MarkedWord& w : words)
        if (w.scored)
            for (const std::string& k : w.keys) {
                chain.push_back(k);
                own.insert(k);
            }
    chain.push_back("</s>");
    // A set, because a repeated pair must be written once and the header has to state the exact
    // number of 2-grams.
    std::set<std::pair<std::string, std::string>> next;
    for (size_t i = 0; i + 1 < chain.size(); ++i) next.emplace(chain[i], chain[i + 1]);
    std::set<std::string> leads;
    for (const auto& b : next) leads.insert(b.first);

    size_t others = vocabulary_.size() - own.size();
    // With 4 own words in a dictionary of 1004, each own word gets 0.5 / 4 = 0.125 and each other
    // word 0.5 / 1000 = 0.0005. If the sentence uses the whole dictionary, its words share
    // everything and otherP is not used.
    double ownP = others ? kSentenceShare / own.size() : 1.0 / own.size();
    double otherP = others ? (1 - kSentenceShare) / others : 0;
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(4);
    // The two extra 1-grams are the sentence markers written just below.
    out << "\\data\\\nngram 1=" << vocabulary_.size() + 2 << "\nngram 2=" << next.size()
        << "\n\n\\1-grams:\n";
    out << "-99 <s> " << std::log10(kBackoff) << "\n" << std::log10(0.05) << " </s> 0\n";
    for (const std::string& word : vocabulary_) {
        double p = (own.count(word) ? ownP : otherP) * 0.95;
        // Only a word that starts some pair needs a backoff weight; the others get 0, a factor of
        // 1.
        out << std::log10(p) << ' ' << word << ' ' << (leads.count(word) ? std::log10(kBackoff) : 0.0)
            << "\n";
    }
    out << "\n\\2-grams:\n";
    for (const auto& b : next) out << std::log10(kNextWord) << ' ' << b.first << ' ' << b.second << "\n";
    out << "\n\\end\\\n";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << out.str();
    // Flushing before the test makes a write that fails late, as on a full disk, count as a
    // failure.
    return static_cast<bool>(file.flush());
}

// Checks run in order: model, scorable words, sound, then decoding. The lock is held throughout,
// since the decoder and its current model are shared by all scorings of this object.
SentenceScore SentenceScorer::score(const std::string& sentence, const std::vector<int16_t>& samples) {
    std::lock_guard<std::mutex> lock(mutex_);
    SentenceScore result;
    result.words = splitSentence(sentence);
    // Returns a copy of the result so far, so a failure still carries the words and scored flags
    // already filled in.
    auto fail = [&result](ScoreProblem problem, std::string error) {
        result.problem = problem;
        result.error = std::move(error);
        return result;
    };
    std::string error;
    if (!load(error)) return fail(ScoreProblem::NoModel, error);
    for (MarkedWord& w : result.words) {
        // all_of is true for an empty list, so a token without keys has to be ruled out first.
        w.scored = !w.keys.empty() && std::all_of(w.keys.begin(), w.keys.end(),
                                                  [this](const std::string& k) { return known(k); });
        if (w.scored) ++result.scored;
    }
    if (result.scored == 0)
        return fail(ScoreProblem::NothingToScore, "no word of the sentence is in the dictionary");
    if (samples.size() < kMinSamples || rms(samples) < kSilentRms)
        return fail(ScoreProblem::NoSound, "the recording is silent or too short");

#if defined(__EMSCRIPTEN__)
    return fail(ScoreProblem::NoModel, "no recogniser in the browser build");
#else
    // The process id keeps programs that share a work directory from overwriting each other's
    // file.
    std::string path = workDir_ + "/shadow-" + std::to_string(getpid()) + ".lm";
    if (!writeModel(result.words, path)) return fail(ScoreProblem::NoModel, "cannot write " + path);
    const Sphinx& api = *decoder_->api;
    ps_decoder_t* ps = decoder_->ps;
    ngram_model_t* lm = api.ngramRead(decoder_->config, path.c_str(), NGRAM_ARPA, api.logmath(ps));
    // Removed as soon as it has been read, whether or not the model loaded.
    std::remove(path.c_str());
    if (!lm) return fail(ScoreProblem::NoModel, "the sentence's language model did not load");
    // The decoder keeps its own reference to the model it searches with.
    bool set = api.setLm(ps, "sentence", lm) == 0 && api.setSearch(ps, "sentence") == 0;
    api.ngramFree(lm);
    if (!set) return fail(ScoreProblem::NoModel, "the recogniser refused the sentence's model");

    std::vector<std::string> heard;
    if (api.startUtt(ps) == 0) {
        // The last two flags ask for a full search and say that this is the whole recording, not a
        // piece of a stream.
        api.processRaw(ps, samples.data(), samples.size(), FALSE, TRUE);
        api.endUtt(ps);
        int32 best = 0;
        // Without a hypothesis the list stays empty and markHeard marks every word as unheard.
        if (const char* hyp = api.hyp(ps, &best)) {
            result.recognised = hyp;
            std::istringstream words(result.recognised);
            for (std::string w; words >> w;) heard.push_back(w);
        }
    }
    result.heard = markHeard(result.words, heard);
    return result;
#endif
}

// A browser build has no threads: its score is worked out when taken.
#if defined(__EMSCRIPTEN__)
constexpr std::launch kScoreLaunch = std::launch::deferred;
#else
constexpr std::launch kScoreLaunch = std::launch::async;
#endif

// The scorer is captured by reference and must outlive the job, while the sentence and samples are
// moved into it. Jobs on the same scorer wait for each other at its mutex.
ScoreJob::ScoreJob(SentenceScorer& scorer, std::string sentence, std::vector<int16_t> samples)
    : future_(
          std::async(kScoreLaunch, [&scorer, sentence = std::move(sentence), samples = std::move(samples)] {
              return scorer.score(sentence, samples);
          })) {}

// Polls without waiting. A deferred job reports its own status rather than a timeout, so it counts
// as ready before it has run and the work then happens in take.
bool ScoreJob::ready() const {
    return future_.valid() && future_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}

// Waits for a score that is still being worked out; without a valid future it returns an empty
// SentenceScore instead of throwing.
SentenceScore ScoreJob::take() {
    return future_.valid() ? future_.get() : SentenceScore{};
}

}  // namespace stage::speech
