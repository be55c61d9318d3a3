#pragma once

// The texts of a PDF file as pdftotext (Debian poppler-utils) reads them back, page by page, for a
// benchmark to check that ours and its peer wrote the same.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace rolvek::bench {

// The words of each page of a PDF, sorted, as pdftotext reads them (the places on a sheet differ
// between the two, the texts on a page must not).
inline std::vector<std::vector<std::string>> pageWords(const std::string& pdf)
{
    const std::string command = "pdftotext -enc UTF-8 '" + pdf + "' - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::vector<std::string>> pages(1);
    if (!pipe)
        return {};
    std::string word;
    const auto endWord = [&] {
        if (!word.empty())
            pages.back().push_back(word);
        word.clear();
    };
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\f') {
            endWord();
            pages.emplace_back();
        } else if (std::isspace(c))
            endWord();
        else
            word.push_back(char(c));
    }
    endWord();
    pclose(pipe);
    if (pages.back().empty())
        pages.pop_back();
    for (auto& page : pages)
        std::sort(page.begin(), page.end());
    return pages;
}

// Whether both files hold the same words on every page; the first page that differs is told.
inline bool samePageTexts(const std::string& ours, const std::string& theirs)
{
    const auto a = pageWords(ours);
    const auto b = pageWords(theirs);
    if (a.empty() || a.size() != b.size()) {
        std::printf("texts differ: %zu pages against %zu\n", a.size(), b.size());
        return false;
    }
    for (std::size_t p = 0; p < a.size(); ++p) {
        if (a[p] != b[p]) {
            std::printf("texts differ on page %zu: %zu words against %zu\n", p + 1, a[p].size(), b[p].size());
            return false;
        }
    }
    return true;
}

} // namespace rolvek::bench
