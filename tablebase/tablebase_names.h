// The tablebases the engine knows, in table-id order, and the file properties of each.
#pragma once

#include <array>
#include <string_view>

namespace tolvex {

// Gives each endgame table its number and its storage properties by name. A name's position in
// TABLEBASE_NAMES is its table id, so order carries meaning: ids 1 to 5 have three men, 6 to 35
// four, 36 to 145 five and 146 to 440 six, and set-up derives the men of the largest table from
// these ranges. The three lists after it pick out tables by the same spelling and overlap;
// "kqpkqp" is in all of them. Equal material alone does not mean a shared file, since "kpkp" is
// not listed there. Each array length must match its names, as a short list would end in empty
// names.
constexpr int TABLEBASE_COUNT = 441;  // id 0 is the placeholder "kk"

// "k" + the first-named (stronger) side's men + "k" + the second-named side's men.
inline constexpr std::array<std::string_view, TABLEBASE_COUNT> TABLEBASE_NAMES = {
    "kk",
    "kpk", "knk", "kbk", "krk", "kqk", "kpkp", "knkp", "knkn", "kbkp", "kbkn", "kbkb", "krkp",
    "krkn", "krkb", "krkr", "kqkp", "kqkn", "kqkb", "kqkr", "kqkq", "kppk", "knpk", "knnk", "kbpk",
    "kbnk", "kbbk", "krpk", "krnk", "krbk", "krrk", "kqpk", "kqnk", "kqbk", "kqrk", "kqqk", "kppkp",
    "kppkn", "kppkb", "kppkr", "kppkq", "knpkp", "knpkn", "knpkb", "knpkr", "knpkq", "knnkp", "knnkn", "knnkb",
    "knnkr", "knnkq", "kbpkp", "kbpkn", "kbpkb", "kbpkr", "kbpkq", "kbnkp", "kbnkn", "kbnkb", "kbnkr", "kbnkq",
    "kbbkp", "kbbkn", "kbbkb", "kbbkr", "kbbkq", "krpkp", "krpkn", "krpkb", "krpkr", "krpkq", "krnkp", "krnkn",
    "krnkb", "krnkr", "krnkq", "krbkp", "krbkn", "krbkb", "krbkr", "krbkq", "krrkp", "krrkn", "krrkb", "krrkr",
    "krrkq", "kqpkp", "kqpkn", "kqpkb", "kqpkr", "kqpkq", "kqnkp", "kqnkn", "kqnkb", "kqnkr", "kqnkq", "kqbkp",
    "kqbkn", "kqbkb", "kqbkr", "kqbkq", "kqrkp", "kqrkn", "kqrkb", "kqrkr", "kqrkq", "kqqkp", "kqqkn", "kqqkb",
    "kqqkr", "kqqkq", "kpppk", "knppk", "knnpk", "knnnk", "kbppk", "kbnpk", "kbnnk", "kbbpk", "kbbnk", "kbbbk",
    "krppk", "krnpk", "krnnk", "krbpk", "krbnk", "krbbk", "krrpk", "krrnk", "krrbk", "krrrk", "kqppk", "kqnpk",
    "kqnnk", "kqbpk", "kqbnk", "kqbbk", "kqrpk", "kqrnk", "kqrbk", "kqrrk", "kqqpk", "kqqnk", "kqqbk", "kqqrk",
    "kqqqk", "knnknn", "kbnknn", "kbbknn", "kbbkbn", "kbbkbb", "krnknn", "krnkbb", "krbknn", "krbkbb", "krrknn", "krrkbn",
    "krrkbb", "krrkrn", "krrkrb", "krrkrr", "kqnknn", "kqnkbb", "kqnkrr", "kqbknn", "kqbkbb", "kqbkrr", "kqrknn", "kqrkbb",
    "kqrkrr", "kqqknn", "kqqkbn", "kqqkbb", "kqqkrn", "kqqkrb", "kqqkrr", "kqqkqn", "kqqkqb", "kqqkqr", "kqqkqq", "kbnkbn",
    "krnkrn", "krbkrb", "kqnkqn", "kqbkqb", "kqrkqr", "krnkbn", "krbkbn", "krbkrn", "kqnkbn", "kqnkrn", "kqnkrb", "kqbkbn",
    "kqbkrn", "kqbkrb", "kqbkqn", "kqrkbn", "kqrkrn", "kqrkrb", "kqrkqn", "kqrkqb", "kppkpp", "knpkpp", "knpknp", "knnkpp",
    "knnknp", "kbpkpp", "kbpknp", "kbpknn", "kbpkbp", "kbnkpp", "kbnknp", "kbnkbp", "kbbkpp", "kbbknp", "kbbkbp", "krpkpp",
    "krpknp", "krpknn", "krpkbp", "krpkbn", "krpkbb", "krpkrp", "krnkpp", "krnknp", "krnkbp", "krnkrp", "krbkpp", "krbknp",
    "krbkbp", "krbkrp", "krrkpp", "krrknp", "krrkbp", "krrkrp", "kqpkpp", "kqpknp", "kqpknn", "kqpkbp", "kqpkbn", "kqpkbb",
    "kqpkrp", "kqpkrn", "kqpkrb", "kqpkrr", "kqpkqp", "kqnkpp", "kqnknp", "kqnkbp", "kqnkrp", "kqnkqp", "kqbkpp", "kqbknp",
    "kqbkbp", "kqbkrp", "kqbkqp", "kqrkpp", "kqrknp", "kqrkbp", "kqrkrp", "kqrkqp", "kqqkpp", "kqqknp", "kqqkbp", "kqqkrp",
    "kqqkqp", "knnnkn", "kbnnkn", "kbbnkn", "kbbbkn", "krnnkn", "krbbkn", "krrnkn", "krrbkn", "krrrkn", "kqnnkn", "kqbbkn",
    "kqrrkn", "kqqnkn", "kqqbkn", "kqqrkn", "kqqqkn", "knnnkb", "kbnnkb", "kbbnkb", "kbbbkb", "krnnkb", "krbbkb", "krrnkb",
    "krrbkb", "krrrkb", "kqnnkb", "kqbbkb", "kqrrkb", "kqqnkb", "kqqbkb", "kqqrkb", "kqqqkb", "knnnkr", "kbnnkr", "kbbnkr",
    "kbbbkr", "krnnkr", "krbbkr", "krrnkr", "krrbkr", "krrrkr", "kqnnkr", "kqbbkr", "kqrrkr", "kqqnkr", "kqqbkr", "kqqrkr",
    "kqqqkr", "knnnkq", "kbnnkq", "kbbnkq", "kbbbkq", "krnnkq", "krbbkq", "krrnkq", "krrbkq", "krrrkq", "kqnnkq", "kqbbkq",
    "kqrrkq", "kqqnkq", "kqqbkq", "kqqrkq", "kqqqkq", "krbnkn", "kqbnkn", "kqrnkn", "kqrbkn", "krbnkb", "kqbnkb", "kqrnkb",
    "kqrbkb", "krbnkr", "kqbnkr", "kqrnkr", "kqrbkr", "krbnkq", "kqbnkq", "kqrnkq", "kqrbkq", "kpppkp", "knppkp", "knnpkp",
    "knnnkp", "kbppkp", "kbnpkp", "kbnnkp", "kbbpkp", "kbbnkp", "kbbbkp", "krppkp", "krnpkp", "krnnkp", "krbpkp", "krbnkp",
    "krbbkp", "krrpkp", "krrnkp", "krrbkp", "krrrkp", "kqppkp", "kqnpkp", "kqnnkp", "kqbpkp", "kqbnkp", "kqbbkp", "kqrpkp",
    "kqrnkp", "kqrbkp", "kqrrkp", "kqqpkp", "kqqnkp", "kqqbkp", "kqqrkp", "kqqqkp", "kpppkn", "knppkn", "knnpkn", "kbppkn",
    "kbnpkn", "kbbpkn", "krppkn", "krnpkn", "krbpkn", "krrpkn", "kqppkn", "kqnpkn", "kqbpkn", "kqrpkn", "kqqpkn", "kpppkb",
    "knppkb", "knnpkb", "kbppkb", "kbnpkb", "kbbpkb", "krppkb", "krnpkb", "krbpkb", "krrpkb", "kqppkb", "kqnpkb", "kqbpkb",
    "kqrpkb", "kqqpkb", "kpppkr", "knppkr", "knnpkr", "kbppkr", "kbnpkr", "kbbpkr", "krppkr", "krnpkr", "krbpkr", "krrpkr",
    "kqppkr", "kqnpkr", "kqbpkr", "kqrpkr", "kqqpkr", "kpppkq", "knppkq", "knnpkq", "kbppkq", "kbnpkq", "kbbpkq", "krppkq",
    "krnpkq", "krbpkq", "krrpkq", "kqppkq", "kqnpkq", "kqbpkq", "kqrpkq", "kqqpkq",
};

// Tables whose sides are both read from the first-named side's ".nbw" file (besides "kk").
inline constexpr std::array<std::string_view, 19> SHARED_FILE_TABLES = {
    "knkn", "kbkb", "krkr", "kqkq", "knnknn", "kbbkbb", "krrkrr", "kqqkqq", "kbnkbn", "krnkrn", "krbkrb", "kqnkqn",
    "kqbkqb", "kqrkqr", "kppkpp", "knpknp", "kbpkbp", "krpkrp", "kqpkqp",
};

// Tables with two-byte entries.
inline constexpr std::array<std::string_view, 64> WIDE_ENTRY_TABLES = {
    "krnknn", "krnkbb", "krbknn", "kqnkrr", "krnkbn", "kppkpp", "knpkpp", "knnkpp", "knnknp", "kbpkpp", "kbpknp", "kbpknn",
    "kbnkpp", "kbnknp", "kbbknp", "krpkpp", "krpknp", "krpknn", "krpkbp", "krpkbn", "krpkbb", "krnkpp", "krnknp", "krnkbp",
    "krbkpp", "krbknp", "krrkpp", "krrknp", "kqpkpp", "kqpkrb", "kqpkrr", "kqpkqp", "kqnkpp", "kqnkqp", "kqbkqp", "kqrkqp",
    "kpppkp", "knppkp", "kbppkp", "kbnpkp", "kbbpkp", "krppkp", "krnpkp", "krbpkp", "krrpkp", "kqppkp", "kqnpkp", "kqbpkp",
    "kbppkr", "kbnpkr", "kbbpkr", "kpppkq", "knppkq", "kbppkq", "kbnpkq", "kbbpkq", "krppkq", "krnpkq", "krbpkq", "krrpkq",
    "kqppkq", "kqnpkq", "kqbpkq", "kqrpkq",
};

// Tables stored in part files of 2^31 bytes.
inline constexpr std::array<std::string_view, 153> SPLIT_FILE_TABLES = {
    "krnkbn", "krbkbn", "kqnkrn", "kqnkrb", "kqbkrn", "kqbkrb", "knpkpp", "knpknp", "knnknp", "kbpkpp", "kbpknp", "kbpknn",
    "kbpkbp", "kbnkpp", "kbnknp", "kbnkbp", "kbbknp", "kbbkbp", "krpkpp", "krpknp", "krpknn", "krpkbp", "krpkbn", "krpkbb",
    "krpkrp", "krnkpp", "krnknp", "krnkbp", "krnkrp", "krbkpp", "krbknp", "krbkbp", "krbkrp", "krrknp", "krrkbp", "krrkrp",
    "kqpkpp", "kqpknp", "kqpknn", "kqpkbp", "kqpkbn", "kqpkbb", "kqpkrp", "kqpkrn", "kqpkrb", "kqpkrr", "kqpkqp", "kqnkpp",
    "kqnknp", "kqnkbp", "kqnkrp", "kqnkqp", "kqbkpp", "kqbknp", "kqbkbp", "kqbkrp", "kqbkqp", "kqrkpp", "kqrknp", "kqrkbp",
    "kqrkrp", "kqrkqp", "kqqknp", "kqqkbp", "kqqkrp", "kqqkqp", "kqbnkq", "knppkp", "knnpkp", "kbppkp", "kbnpkp", "kbnnkp",
    "kbbpkp", "kbbnkp", "krppkp", "krnpkp", "krnnkp", "krbpkp", "krbnkp", "krbbkp", "krrpkp", "krrnkp", "krrbkp", "kqppkp",
    "kqnpkp", "kqnnkp", "kqbpkp", "kqbnkp", "kqbbkp", "kqrpkp", "kqrnkp", "kqrbkp", "kqrrkp", "kqqpkp", "kqqnkp", "kqqbkp",
    "kqqrkp", "knppkn", "knnpkn", "kbppkn", "kbnpkn", "kbbpkn", "krppkn", "krnpkn", "krbpkn", "krrpkn", "kqppkn", "kqnpkn",
    "kqbpkn", "kqrpkn", "kqqpkn", "knppkb", "knnpkb", "kbppkb", "kbnpkb", "kbbpkb", "krppkb", "krnpkb", "krbpkb", "krrpkb",
    "kqppkb", "kqnpkb", "kqbpkb", "kqrpkb", "kqqpkb", "knppkr", "knnpkr", "kbppkr", "kbnpkr", "kbbpkr", "krppkr", "krnpkr",
    "krbpkr", "krrpkr", "kqppkr", "kqnpkr", "kqbpkr", "kqrpkr", "kqqpkr", "knppkq", "knnpkq", "kbppkq", "kbnpkq", "kbbpkq",
    "krppkq", "krnpkq", "krbpkq", "krrpkq", "kqppkq", "kqnpkq", "kqbpkq", "kqrpkq", "kqqpkq",
};

}  // namespace tolvex
