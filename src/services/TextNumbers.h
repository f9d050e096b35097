#pragma once

#include <cstdint>

// How code names language texts, so that a test can find every number the program uses
// and fail when a shipped table (resources/lang/*/strings.txt) lacks one:
//
//   1. A fixed number is written as a decimal literal, directly as the first argument:
//          AppResources().LoadResString(726)      res.sprintf(94, {name})
//   2. Numbers computed at run time (numbered labels: base + i; the tips; the captions of
//      a button table) are declared once as a TextRun with literal bounds, and the code
//      takes its numbers from it:
//          constexpr TextRun kTipTexts{65410, 65419};
//          LoadResString(kTipTexts.at(i))
//   3. A program error is raised as ProgramError::fromCode(<literal k>, ...); its
//      description for users is text 30000 + k, which then must exist (for k <= 35535).
//
// The check reads code with its comments removed. To add a text: give it a number in
// both english/strings.txt and german/strings.txt, then use it as above.
struct TextRun {
    int32_t first;
    int32_t last;

    constexpr int32_t at(int32_t i) const { return first + i; }
    constexpr int32_t count() const { return last - first + 1; }
    constexpr bool contains(int32_t n) const { return n >= first && n <= last; }
};
