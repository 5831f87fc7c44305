// The check that goes on after errors, the reason of Compile's error line, and the warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "compile_helpers.h"

// Failures show the reason in words.
void PrintTo(const Diagnostic& d, std::ostream* os) { *os << "line " << d.line + 1 << ": " << d.Text(); }

namespace {

using F = FaultKind;

struct Found {
    int line;  // 1-based, as the messages count
    FaultKind kind;
    const char* subject;
};

struct CheckCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Found> errors;
    std::vector<Found> warnings;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

const CheckCase kCheckCases[] = {
    {"EveryFaultyLineOnce",
     {"\tORG 32768", "START:\tNOP", "\tJP START", "\tLD A,300", "\tJMP 5", "LOOP\tDJNZ LOPP", "\tcpl", "\tRET"},
     {{3, F::LabelWithColon, "START"}, {4, F::ByteRange, "300"}, {5, F::UnknownMnemonic, "JMP"},
      {6, F::UnknownLabel, "LOPP"}, {7, F::LowerCase, "cpl"}},
     {}},
    // A line the first pass cannot size counts 0 bytes: the jump after it still reaches.
    {"ARefusedLineTakesNoRoom",
     {"\tORG 32768", "BACK\tNOP", "\tDEFS 120", "\tLD (BC),B", "\tJR BACK", "\tDEFS 200", "\tJR BACK"},
     {{4, F::NoForm, "LD"}, {7, F::JumpTooFar, "BACK"}},
     {}},
    {"EquOrder",
     {"X\tEQU Y+1", "Y\tEQU 5", "Q\tEQU X", "\tDEFW W", "W\tEQU 2", "\tEQU 3", "V\tEQU V", "\tLD A,Y"},
     {{1, F::EquNamesLaterEqu, "Y"}, {3, F::EquWithoutValue, "X"}, {4, F::DefwNamesLaterEqu, "W"},
      {6, F::EquWithoutLabel, ""}, {7, F::EquNamesItself, "V"}},
     {}},
    {"InstructionsInColumnOne",
     {"LD A,5", "RET", "NOP NOP", "HL\tNOP", "\tJP HL", "\tADD HL,BC"},
     {{1, F::InstructionInColumnOne, "LD"}, {6, F::LabelLikeOperand, "HL"}},
     {{2, F::LabelLikeMnemonic, "RET"}, {3, F::LabelLikeMnemonic, "NOP"}, {4, F::LabelLikeRegister, "HL"}}},
    {"WarningsOnly",
     {"\tORG 65530", "LOOP\tNOP", "\tDEFS 4", "LOOP\tNOP", "\tNOP", "\tNOP", "\tORG 40000", "L2\tJP L2"},
     {},
     {{4, F::DuplicateLabel, "LOOP"}, {5, F::CodePast64K, ""}, {7, F::OrgAddsCount, ""}}},
    // A blank inside a name or number vanishes: the line is read without it, maybe a comma short.
    {"BlanksThatJoin",
     {"\tORG 32768", "TAB\tDEFB 1 2", "\tDEFW 1 2 3", "\tLD B C,#12 34", "\tJP N Z,TAB", "\tLD HL,TAB 2",
      "\tJP 1 000", "\tDEFM \"AB\" \"CD\"", "TEN\tEQU 1\t0", "\tLD (IX + 1 2),A", "TAB2\tNOP"},
     {},
     {{2, F::BlankInOperand, "1 2"}, {3, F::BlankInOperand, "1 2 3"}, {4, F::BlankInOperand, "B C"},
      {4, F::BlankInOperand, "#12 34"}, {5, F::BlankInOperand, "N Z"}, {6, F::BlankInOperand, "TAB 2"},
      {7, F::BlankInOperand, "1 000"}, {8, F::BlankInOperand, "\"AB\" \"CD\""}, {9, F::BlankInOperand, "1 0"},
      {10, F::BlankInOperand, "(IX + 1 2)"}}},
    // Blanks beside a comma, a sign or a parenthesis, inside quotes, before a comment or after
    // an unknown mnemonic join nothing.
    {"BlanksThatJoinNothing",
     {"\tORG 32768", "\tLD A , 5", "\tLD ( IX + 5 ) , A", "\tDEFB 1 , 2 ,3", "\tDEFM \"A B\"  ; a comment",
      "\tLD A,\" \"", "\tLD HL , ( 40000 - 2 )", "\tDEFB 1\t,\t2\t", "\tDEFM \"A;B C\"", "\tFOO 1 2"},
     {{9, F::SemicolonInString, "\"A"}, {10, F::UnknownMnemonic, "FOO"}},
     {}},
    // (IX+) and (IY+) are taken with the displacement 0.
    {"DisplacementMissing",
     {"\tORG 32768", "\tLD A,(IX+)", "\tLD (IY+),5", "\tBIT 0,(IX + )", "\tADD A,(IY+)", "\tLD A,(IX)",
      "\tLD A,(IX+0)", "\tDEFM \"(IX+)\"", "\tLD (IX+),(IY+)"},
     {{9, F::BadExpression, "(IX+)"}},
     {{2, F::DisplacementMissing, "(IX+)"}, {3, F::DisplacementMissing, "(IY+)"},
      {4, F::DisplacementMissing, "(IX+)"}, {5, F::DisplacementMissing, "(IY+)"},
      {9, F::DisplacementMissing, "(IX+)"}}},
    // Beside an error the warnings stay; JP (IX+) is no form at all, so nothing is read as 0.
    {"WarningsBesideErrors",
     {"\tDEFB 1 #2", "\tJP (IX+)"},
     {{1, F::DefbItem, "1#2"}, {2, F::BadExpression, "(IX+)"}},
     {{1, F::BlankInOperand, "1 #2"}}},
    {"Clean", {"\tORG 32768", "START\tLD A,5", "\tRET"}, {}, {}},
};

class CheckTest : public testing::TestWithParam<CheckCase> {};

void ExpectFound(const std::vector<Diagnostic>& got, const std::vector<Found>& want, Severity severity)
{
    ASSERT_EQ(got.size(), want.size()) << testing::PrintToString(got);
    for (size_t k = 0; k < want.size(); ++k) {
        SCOPED_TRACE(got[k].Text());
        EXPECT_EQ(got[k].line, want[k].line - 1);
        EXPECT_EQ(got[k].kind, want[k].kind);
        EXPECT_EQ(got[k].subject, want[k].subject);
        EXPECT_EQ(got[k].severity, severity);
        EXPECT_FALSE(got[k].Text().empty());
    }
}

TEST_P(CheckTest, EveryErrorAndWarningOnOneThreadOrMany)
{
    const CheckCase& c = GetParam();
    const LineList source(c.lines);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        ZXCompiler compiler;
        compiler.threads = threads;
        compiler.linesPerThread = 1;
        compiler.linesForThreads = 0;
        const CheckResult result = compiler.Check(source);
        ExpectFound(result.errors, c.errors, Severity::Error);
        ExpectFound(result.warnings, c.warnings, Severity::Warning);
        EXPECT_FALSE(compiler.HasLinePlaces());

        // Compile stops at the first error, whose reason is the check's first; the warnings
        // of a source that assembles are the check's.
        MessageLog log;
        const bool compiled = compiler.Compile(source, log);
        EXPECT_EQ(compiled, c.errors.empty());
        if (compiled) {
            EXPECT_EQ(compiler.FirstError(), nullptr);
            EXPECT_EQ(compiler.Warnings(), result.warnings);
        } else {
            // The first pass's faults come before the encoder's: the reason is one of the
            // check's, on the line the message names.
            const Diagnostic* first = compiler.FirstError();
            ASSERT_NE(first, nullptr);
            EXPECT_NE(std::find(result.errors.begin(), result.errors.end(), *first), result.errors.end()) << first->Text();
            EXPECT_EQ(log.lines.back().rfind(LineMessage(first->line, ""), 0), 0u) << log.lines.back();
            EXPECT_TRUE(compiler.Warnings().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, CheckTest, testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckTest, WarningsChangeNoMessageAndSayWhere)
{
    const std::vector<std::string> lines = {"\tORG 30000", "AA\tNOP", "AA\tNOP", "\tORG 40000", "BB\tNOP"};
    ZXCompiler compiler;
    EXPECT_EQ(CompileLines(compiler, lines).back(), msg::kCodeDone);
    const std::vector<Diagnostic> warnings = compiler.Warnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].otherLine, 1);  // the first A, where every use goes
    EXPECT_EQ(warnings[0].Text(), "метка «AA» уже определена в строке 2: все ссылки ведут туда");
    EXPECT_EQ(warnings[1].value, 40000);
    EXPECT_EQ(warnings[1].extra, 2);
    EXPECT_EQ(warnings[1].Text(),
              "ORG 40000 после 2 байт кода: следующая строка получит адрес 40002, а не 40000 "
              "(ORG не возвращает счёт байт назад)");
    EXPECT_EQ(compiler.lineAddress[4], 40002);
}

// The words of reasons and warnings that quote the line: the first that the check finds.
TEST(CheckTest, ReasonsQuoteTheLineAsWritten)
{
    const struct {
        std::string line;
        const char* text;
    } cases[] = {
        {"\tDEFB 1 2", "пробел внутри «1 2» пропадает: читается «12»; не пропущена ли запятая?"},
        {"\tLD B C,#12", "пробел внутри «B C» пропадает: читается «BC»; не пропущена ли запятая?"},
        {"\tLD A,(IX+)", "в «(IX+)» после + нет смещения: читается как (IX+0)"},
        {"\tDEFM \"abc", "строка «\"abc» не закрыта: в конце нет второй кавычки"},
        {"\tDEFM \"a;bc\"", "«;» внутри кавычек начинает комментарий, и строка обрезана: «\"a»; код 59 запишите в DEFB"},
        // Control bytes and bytes that are no UTF-8 are shown as \xNN, so the line stays whole.
        {std::string("\t\x7F" "ELF\x02\x01\x01\0\0", 10), "нет команды «\\x7FELF\\x02\\x01\\x01\\x00\\x00»"},
        {std::string("\tJP A\0\x1B" "c", 8), "метки «A\\x00\\x1Bc» нет"},
        {"\tJP \xCC\xE5\xF2\xEA\xE0", "метки «\\xCC\\xE5\\xF2\\xEA\\xE0» нет"},  // code page 1251
        {"\tJP \xD0\x9C\xD0", "метки «М\\xD0» нет"},                            // UTF-8 cut short
        {"\tJP \xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", "метки «\\xC0\\xAF\\xED\\xA0\\x80\\xF4\\x90\\x80\\x80» нет"},
        {"\tJP \xC2\x9B" "2J\xC2\xA0\xF0\x9F\x98\x80", "метки «\\xC2\\x9B2J\xC2\xA0\xF0\x9F\x98\x80» нет"},  // C1 controls too
        {"\tDEFM \"A\x1F\"", "символ с кодом 31 в «\"A\\x1F\"»: можно коды от 32 до 127"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ZXCompiler compiler;
        CheckResult result = compiler.Check(LineList({c.line}));
        std::vector<Diagnostic> all = result.errors;
        all.insert(all.end(), result.warnings.begin(), result.warnings.end());
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all[0].Text(), c.text);
    }
}

TEST(CheckTest, TheLimitsEndTheCheck)
{
    ZXCompiler compiler;
    std::vector<std::string> lines(300, "\tDEFS 65535");
    lines.push_back("\tJMP");
    const CheckResult result = compiler.Check(LineList(lines));
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0].kind, F::CodeTooLong);
    EXPECT_EQ(result.errors[0].line, 256);
}

// The editor checks on a thread of its own with a compiler of its own, while the window's
// compiler compiles: the two share nothing.
TEST(CheckTest, ACompilerOfItsOwnChecksOnAnotherThread)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) {
        std::string line = i % 1000 == 7 ? "\tLD A,FOO" : "L";
        if (i % 1000 != 7) line.append(std::to_string(i)).append("\tNOP");
        lines.push_back(line);
    }
    const LineList source(lines);
    CheckResult result;
    std::thread checker([&] {
        ZXCompiler own;
        result = own.Check(source);
    });
    ZXCompiler window;
    MessageLog log;
    EXPECT_FALSE(window.Compile(source, log));
    checker.join();
    EXPECT_EQ(result.errors.size(), 20u);
    ASSERT_NE(window.FirstError(), nullptr);
    EXPECT_EQ(*window.FirstError(), result.errors.front());
}

}  // namespace
