// Changing the bytes of a script seldom gets past the parser. So half of the time the source fuzzer moves whole words,
// which puts names and statements where nobody meant them to be.
#include <cctype>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(char* data, size_t size, size_t maxSize);

namespace {

bool IsInWord(unsigned char ch) {
    return std::isalnum(ch) || ch == '"';
}

// Each is a word or another character, with the blanks that follow it.
std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    for (const char ch : text) {
        if (words.empty() || !(ch == ' ' || ch == '\n' || (IsInWord(ch) && IsInWord(words.back().back()))))
            words.emplace_back();
        words.back() += ch;
    }
    return words;
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(char* data, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand random(seed);
    if (size == 0 || random() % 2)
        return LLVMFuzzerMutate(data, size, maxSize);

    std::vector<std::string> words = WordsOf({data, size});
    const size_t to = random() % words.size();
    // What begins and ends like the run that it replaces is the most likely to fit.
    const auto findAlike = [&](size_t from, size_t model, size_t reach) {
        for (int tries = 0; tries < 20; ++tries) {
            const size_t found = from + random() % std::min(reach, words.size() - from);
            if (words[found][0] == words[model][0] || (IsInWord(words[found][0]) && IsInWord(words[model][0])))
                return found;
        }
        return from;
    };
    const size_t reach = random() % 2 ? 1 : 16;
    const size_t toLast = to + random() % std::min(reach, words.size() - to);
    const size_t from = findAlike(0, to, words.size());
    const size_t fromLast = findAlike(from, toLast, reach);

    std::string text;
    for (const auto& [first, end] : {std::pair{size_t{0}, to}, {from, fromLast + 1}, {toLast + 1, words.size()}})
        for (size_t index = first; index < end; ++index)
            text += words[index];
    return text.copy(data, maxSize);
}
