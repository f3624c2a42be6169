/*
 * Pins down the binary record and the printed text of each instruction code, the wording of
 * execution errors, and which instruction is selected for given operand types. The table from
 * Layouts drives the first part: a test builds the expected bytes from a code and its hex operands
 * and compares them with the built record and its text. The selection tests render one row of
 * mnemonics per type or operation through Row, so a whole table of choices is compared as strings.
 * Changing the layout of a record, a code number or a mnemonic has to be matched here.
 */
#include "engine/code/InstructionText.h"
#include "engine/code/Selection.h"
#include "engine/machine/ExecutionError.h"
#include "tests/engine/Describe.h"

namespace velkarn {
namespace {

// Codes whose operands have the same bytes and the same text.
struct Layout {
    // Hex digits in memory order, so numbers are little-endian; the blanks only separate the
    // operands.
    const char* Bytes; // from offset 2 on; the rest of the record is zero
    // What follows the mnemonic and one blank. Text may leave operands out or reorder them, so
    // codes with equal bytes can need separate layouts: ext prints the address before the
    // register, xpset after it. Some codes print just "error", yet their bytes are still checked.
    const char* Text;
    struct Member {
        // Goes into the first byte of the record, with zero in the second.
        int Code;
        const char* Mnemonic;
        TVelkarnInstruction Built;
    };
    std::vector<Member> Members;
};

// The noop row shows how its text is made: the 24 operand bytes are printed as three 64-bit words,
// whatever the operand borders. The bytes 01 00 10 ef cd ab 00 7f, which are the first operand and
// most of the pointer, read as 0x7f00abcdef100001. The pointer's last two zero bytes then start
// the second word, 0xffffffffffff0000. The fnc row differs from strl only by four zero bytes
// before the register, which the text does not show.
std::vector<Layout> Layouts() {
    // Register numbers print less one as %exp, so 2 is %exp1 and 513 is %exp512. As 513 is 0x0201,
    // its bytes 01 02 also show the byte order and that both bytes of a register are stored.
    const TVelkarnRegister a = 2, b = 3, c = 513;
    // Each byte differs, so a swapped or shortened operand cannot pass unnoticed.
    const int32_t n = 0x01020304;
    const int64_t wide = 0x1122334455667788;
    // The negative offset is stored as 32 bits and printed unsigned, as 0xfffffffe, and the scope
    // as the 16 bits 0xffff.
    const TVelkarnStackOperand entry{scTop, -2};
    const TVelkarnStaticOperand global{3, 0x104};
    // These three pointers hold a made-up address so that the expected bytes are fixed. Nothing
    // may be read through them; building and printing the instructions must use only the address
    // itself.
    const auto* type = reinterpret_cast<const TVelkarnHostObjectType*>(0x7F00ABCDEF10);
    const auto* routine = reinterpret_cast<const TVelkarnHostCallableBase*>(0x7F00ABCDEF10);
    auto* property = reinterpret_cast<TVelkarnLibraryProperty*>(0x7F00ABCDEF10);
    // clang-format off
    return {
        {"", "", {{5, "str.s", Instr_STR_S()}, {111, "vafinish", Instr_VAFINISH()}, {124, "ret", Instr_RET()}}},
        {"8877665544332211", "$0x1122334455667788", {{0, "int.s", Instr_INT_S(wide)}}},
        {"0100000000000000 0200", "$0x0000000000000001 %exp1", {{1, "int", Instr_INT(1, a)}}},
        {"0200 05300000", "%exp1", {{2, "intb", Instr_INTB(a, cdGreaterEqual)}}},
        {"000000000000e03f", "$0.50000000f", {{3, "flt.s", Instr_FLT_S(0.5)}}},
        {"00000000000004c0 0200", "$-2.50000000f %exp1", {{4, "flt", Instr_FLT(-2.5, a)}}},
        {"04030201", "[$0x01020304]", {{6, "strl.s", Instr_STRL_S(n)}}},
        {"04030201 0200", "[$0x01020304] %exp1", {{8, "strl", Instr_STRL(n, a)}}},
        {"04030201 00000000 0200", "[$0x01020304] %exp1",
         {{11, "fnc", Instr_FNC(n, a)}, {12, "fnce", Instr_FNCE(n, a)}}},
        {"10efcdab007f0000", "[$0x7f00abcdef10]",
         {{9, "ext.s", Instr_EXT_S(type)}, {122, "xcall", Instr_XCALL(routine)}}},
        {"10efcdab007f0000 0200", "[$0x7f00abcdef10] %exp1",
         {{10, "ext", Instr_EXT(type, a)}, {83, "xpget", Instr_XPGET(property, a)}}},
        {"10efcdab007f0000 0200", "%exp1 [$0x7f00abcdef10]",
         {{84, "xpset", Instr_XPSET(property, a)}, {123, "xcall.m", Instr_XCALL_M(routine, a)}}},
        {"0200 ffff feffffff", "%exp1 %sp($0xffff, $0xfffffffe)",
         {{13, "copyr.s", Instr_COPYR_S(a, entry)}, {21, "mover.s", Instr_MOVER_S(a, entry)}}},
        {"ffff feffffff 0200", "%sp($0xffff, $0xfffffffe) %exp1",
         {{18, "copys", Instr_COPYS(entry, a)}, {24, "moves", Instr_MOVES(entry, a)}}},
        {"ffff feffffff", "%sp($0xffff, $0xfffffffe)",
         {{16, "copys.st", Instr_COPYS_ST(entry)}, {20, "moves.s", Instr_MOVES_S(entry)},
          {28, "moves_st", Instr_MOVES_ST(entry)}, {71, "inci.s", Instr_INCI_S(entry)},
          {72, "incf.s", Instr_INCF_S(entry)}, {77, "deci.s", Instr_DECI_S(entry)},
          {78, "decf.s", Instr_DECF_S(entry)}}},
        {"0200 03000000 04010000", "%exp1 $0x00000003(, $0x00000104)", {{15, "copyr.fs", Instr_COPYR_FS(a, global)}}},
        {"0200 03000000 04010000", "error", {{26, "mover.fs", Instr_MOVER_FS(a, global)}}},
        {"03000000 04010000 0200", "$0x00000003(, $0x00000104) %exp1", {{17, "copyfs", Instr_COPYFS(global, a)}}},
        {"03000000 04010000 0200", "error", {{27, "movefs", Instr_MOVEFS(global, a)}}},
        {"03000000 04010000", "$0x00000003(, $0x00000104)",
         {{73, "inci.fs", Instr_INCI_FS(global)}, {74, "incf.fs", Instr_INCF_FS(global)},
          {79, "deci.fs", Instr_DECI_FS(global)}, {80, "decf.fs", Instr_DECF_FS(global)}}},
        {"0102", "%exp512",
         {{7, "str", Instr_STR(c)}, {14, "copyr.st", Instr_COPYR_ST(c)}, {22, "mover.st", Instr_MOVER_ST(c)},
          {25, "movest", Instr_MOVEST(c)}, {31, "clr", Instr_CLR(c)}, {61, "negi", Instr_NEGI(c)},
          {62, "negf", Instr_NEGF(c)}, {63, "not", Instr_NOT(c)}, {64, "bnot", Instr_BNOT(c)},
          {75, "inci", Instr_INCI(c)}, {76, "incf", Instr_INCF(c)}, {81, "deci", Instr_DECI(c)},
          {82, "decf", Instr_DECF(c)}, {91, "xct", Instr_XCT(c)}, {93, "va.i8", Instr_VA_I8(c)},
          {94, "va.i16", Instr_VA_I16(c)}, {95, "va.i32", Instr_VA_I32(c)}, {96, "va.i64", Instr_VA_I64(c)},
          {97, "va.i8s", Instr_VA_I8S(c)}, {98, "va.i16s", Instr_VA_I16S(c)}, {99, "va.i32s", Instr_VA_I32S(c)},
          {100, "va.i64s", Instr_VA_I64S(c)}, {101, "va.f32", Instr_VA_F32(c)}, {102, "va.f64", Instr_VA_F64(c)},
          {103, "va.f80", Instr_VA_F80(c)}, {104, "va.s", Instr_VA_S(c)}, {105, "va.x", Instr_VA_X(c)},
          {107, "vat.f", Instr_VAT_F(c)}, {108, "vat.i", Instr_VAT_I(c)}, {109, "vat.s", Instr_VAT_S(c)},
          {110, "vat.x", Instr_VAT_X(c)}}},
        {"0200 0300", "%exp1 %exp2",
         {{19, "copyr", Instr_COPYR(a, b)}, {23, "mover", Instr_MOVER(a, b)}, {32, "castif", Instr_CASTIF(a, b)},
          {36, "castei", Instr_CASTEI(a, b)}, {37, "castef", Instr_CASTEF(a, b)}, {38, "castes", Instr_CASTES(a, b)},
          {40, "cmpi", Instr_CMPI(a, b)}, {41, "cmpif", Instr_CMPIF(a, b)}, {42, "cmpie", Instr_CMPIE(a, b)},
          {43, "cmpf", Instr_CMPF(a, b)}, {44, "cmpfi", Instr_CMPFI(a, b)}, {45, "cmpfe", Instr_CMPFE(a, b)},
          {46, "cmps", Instr_CMPS(a, b)}, {47, "cmpse", Instr_CMPSE(a, b)}, {48, "cmpe", Instr_CMPE(a, b)},
          {49, "cmpei", Instr_CMPEI(a, b)}, {50, "cmpef", Instr_CMPEF(a, b)}, {51, "cmpes", Instr_CMPES(a, b)}}},
        {"0200 0300 10efcdab007f0000", "%exp1 %exp2 [$0x7f00abcdef10]",
         {{33, "castie", Instr_CASTIE(a, b, type)}, {34, "castfe", Instr_CASTFE(a, b, type)},
          {35, "castse", Instr_CASTSE(a, b, type)}, {39, "caste", Instr_CASTE(a, b, type)}}},
        {"0200 0300 0102", "%exp1 %exp2 %exp512",
         {{52, "addi", Instr_ADDI(a, b, c)}, {53, "addf", Instr_ADDF(a, b, c)}, {54, "adds", Instr_ADDS(a, b, c)},
          {55, "subi", Instr_SUBI(a, b, c)}, {56, "subf", Instr_SUBF(a, b, c)}, {57, "muli", Instr_MULI(a, b, c)},
          {58, "mulf", Instr_MULF(a, b, c)}, {59, "divi", Instr_DIVI(a, b, c)}, {60, "divf", Instr_DIVF(a, b, c)},
          {65, "mod", Instr_MOD(a, b, c)}, {66, "and", Instr_AND(a, b, c)}, {67, "or", Instr_OR(a, b, c)},
          {68, "xor", Instr_XOR(a, b, c)}, {69, "shl", Instr_SHL(a, b, c)}, {70, "shr", Instr_SHR(a, b, c)},
          {89, "xiget", Instr_XIGET(a, b, c)}}},
        {"0200 0102 0300", "%exp2 %exp1 %exp512", {{90, "xiset", Instr_XISET(a, b, c)}}},
        {"04030201", "$0x01020304",
         {{29, "pop.s", Instr_POP_S(n)}, {30, "popp.s", Instr_POPP_S(n)}, {112, "jmp", Instr_JMP(n)},
          {113, "je", Instr_JE(n)}, {114, "jne", Instr_JNE(n)}, {115, "jgt", Instr_JGT(n)},
          {116, "jge", Instr_JGE(n)}, {117, "jlt", Instr_JLT(n)}, {118, "jle", Instr_JLE(n)}}},
        {"8877665544332211 0200 0300", "$0x1122334455667788 %exp1 %exp2", {{85, "xfget", Instr_XFGET(wide, a, b)}}},
        {"8877665544332211 0200 0300", "%exp2 $0x1122334455667788 %exp1", {{86, "xfset", Instr_XFSET(wide, a, b)}}},
        {"8877665544332211 10efcdab007f0000 0200", "error",
         {{87, "xsfget", Instr_XSFGET(wide, type, a)}, {88, "xsfset", Instr_XSFSET(wide, type, a)}}},
        {"04030201 0100", "$0x01020304 $1", {{92, "vastart", Instr_VASTART(n, true)}}},
        {"04000000 01000000 02000000", "$0x00000004 $0x00000001", {{106, "vastart.t", Instr_VASTART_T(4, 1, 2)}}},
        {"04030201 0300 0100 07000000", "$0x01020304 {%exp2}", {{119, "call", Instr_CALL(n, b, 1, 7)}}},
        {"04030201 0000 0100 07000000 0500 09000000", "$0x01020304 $0x00000009",
         {{120, "call.d", Instr_CALL_D(n, 1, 7, 5, 9)}}},
        {"04030201 06000000 0300 0100 07000000", "$0x00000006($0x01020304)",
         {{121, "fcall", Instr_FCALL(n, 6, b, 1, 7)}}},
        {"0100 10efcdab007f0000 ffffffffffffffff 03000000", "0x7f00abcdef100001 0xffffffffffff0000 0x000000000003ffff",
         {{125, "noop", Instr_NOOP(1, type, -1, b)}}},
    };
    // clang-format on
}

// Takes the whole object, so bytes that an instruction does not use are compared too and have to
// be zero.
std::string BytesOf(const TVelkarnInstruction& instruction) {
    return {reinterpret_cast<const char*>(&instruction), sizeof instruction};
}

TEST(Instruction, EveryCodeHasItsBytesAndItsText) {
    std::set<int> codes;
    for (const Layout& layout : Layouts()) {
        for (const auto& [code, mnemonic, built] : layout.Members) {
            std::string record = std::string{char(code), 0} + FromHex(layout.Bytes);
            // Pads with zeros to the full record: two bytes of code, 24 of operands and four for
            // the code line. A record of another size fails the comparison.
            record.resize(30);
            EXPECT_EQ(BytesOf(built), record) << mnemonic;
            // An instruction without operands still has the blank after its mnemonic, as in "ret
            // ".
            EXPECT_EQ(InstructionToString(built), mnemonic + std::string(" ") + layout.Text);
            codes.insert(code);
        }
    }
    // The set ignores repeats, so this asks for 126 different codes. With 125 as the highest in
    // the table, no number from 0 up may be absent.
    EXPECT_EQ(codes.size(), 126u);

    TVelkarnInstruction stamped = Instr_RET();
    stamped.SetCodeLine(0x1234);
    // The code line takes the last four bytes, from offset 26, which the table above leaves at
    // zero.
    EXPECT_EQ(BytesOf(stamped).substr(26), FromHex("34120000"));
}

TEST(Instruction, NamesRegistersThatNoCompilerHandsOut) {
    // The %exp names end at register 513: 514 prints as %ERR, and 0xFFFF has a name of its own,
    // %inv. Register 1 lies below them and prints as %c2.
    EXPECT_EQ(InstructionToString(Instr_ADDI(1, 514, 0xFFFF)), "addi %c2 %ERR %inv");
}

TEST(ExecutionError, SaysWhatIsKnown) {
    const TVelkarnModule module(nullptr, "main");
    TVelkarnInstruction instruction = Instr_NEGI(2);
    instruction.SetCodeLine(12);
    const EConvertError cause("Why");
    // The instruction index is printed in hexadecimal, 16 as 00000010, but the code line in
    // decimal.
    EXPECT_STREQ(EVelkarnRuntimeExecutionException(&module, 16, &instruction, &cause).what(),
                 "Instruction at 00000010 'negi %exp1' raised exception EConvertError ('Why') in module main at code "
                 "line 12.");
    // Each pointer may be null on its own account; the message then says "unknown" for that part.
    // Without an instruction there is no code line either.
    EXPECT_STREQ(EVelkarnRuntimeExecutionException(nullptr, 16, nullptr, nullptr).what(),
                 "Unknown instruction at 00000010 raised unknown exception in unknown module at unknown code line.");
}

// Only its address matters here, as the type that an ext type names.
const TVelkarnArgumentBlockType SomeHostType;
// The order fixes the columns of each row below, and for casts and comparisons the rows as well:
// int, float, string, ext, nil.
const TVelkarnTypeSpec Types[] = {BuiltInTypeSpec(btInt), BuiltInTypeSpec(btFloat), BuiltInTypeSpec(btString),
                                  ExtTypeSpec(SomeHostType), BuiltInTypeSpec(btNil)};

// What is selected for each of the types above.
std::string Row(auto select) {
    std::string row;
    for (const TVelkarnTypeSpec& type : Types) {
        const std::optional<TVelkarnInstruction> selected = select(type);
        row += std::string(row.empty() ? "" : " ") + (selected ? InfoOf(selected->Code()).Mnemonic : "-");
    }
    return row;
}

TEST(Selection, PicksCastsAndComparisonsByBothTypes) {
    // The row is the type that is cast from and the column the type cast to: the first row, int,
    // has castif under float and castie under ext. Equal built-in types need no cast and give "-",
    // but ext to ext gives caste. Nil has no cast either way.
    const char* casts[] = {"- castif - castie -", "- - - castfe -", "- - - castse -", "castei castef castes caste -",
                           "- - - - -"};
    // The row is the type of the left operand. Numbers compare with each other, strings with
    // strings, and ext with all but nil.
    const char* comparisons[] = {"cmpi cmpif - cmpie -", "cmpfi cmpf - cmpfe -", "- - cmps cmpse -",
                                 "cmpei cmpef cmpes cmpe -", "- - - - -"};
    for (size_t row = 0; row < std::size(Types); ++row) {
        EXPECT_EQ(Row([&](auto type) { return SelectCastInstruction(2, 3, Types[row], type); }), casts[row]);
        EXPECT_EQ(Row([&](auto type) { return SelectCompareInstruction(2, 3, Types[row], type); }), comparisons[row]);
    }
    // A cast to an ext type carries the host type in the instruction; the cast from one, below,
    // does not.
    EXPECT_EQ(SelectCastInstruction(2, 3, Types[0], Types[3]), Instr_CASTIE(2, 3, &SomeHostType));
    EXPECT_EQ(SelectCastInstruction(2, 3, Types[3], Types[0]), Instr_CASTEI(2, 3));
    EXPECT_EQ(SelectCompareInstruction(2, 3, Types[0], Types[1]), Instr_CMPIF(2, 3));
}

TEST(Selection, PicksOperationsByTheirType) {
    // One entry for each operation number from 1 to 14, with the columns int, float and string;
    // the loop adds "-" for ext and nil. Rows four and five both give divi for ints, but only the
    // fourth has a float form. The numbering puts shr before shl.
    const char* rows[] = {"addi addf adds", "subi subf -", "muli mulf -", "divi divf -", "divi - -",
                          "mod - -",        "and - -",     "or - -",      "xor - -",     "shr - -",
                          "shl - -",        "negi negf -", "not - -",     "bnot - -"};
    // Target and first operand are both register 2 because the last three operations are unary and
    // work in place. With different registers they would raise an error instead of giving a row.
    for (int kind = 1; kind <= 14; ++kind)
        EXPECT_EQ(Row([&](auto type) { return _operand(2, 3, 2, type, TVelkarnOperation(kind)); }),
                  rows[kind - 1] + std::string(" - -"));
    EXPECT_EQ(_operand(2, 3, 4, Types[0], toSubtract), Instr_SUBI(2, 3, 4));
    EXPECT_EQ(_operand(2, 3, 2, Types[0], toNot), Instr_NOT(2));

    // A unary operation with first operand 5 and target 6 is refused. The registers are what is
    // refused, not the string type, which gives "-" in the table when both registers are the same.
    EXPECT_ERROR(
        _operand(5, 0, 6, Types[2], toNegate),
        "EVelkarnCompilerException: Compiler mistake. Keywords: _operand, toNegate-toNot-toBoolNot, AOp1-ATRI");
    // These kinds have instructions chosen elsewhere or none at all, so asking for them here must
    // raise an error and not give an empty result.
    for (const TVelkarnOperation operation : {toAssign, toCompare})
        EXPECT_ERROR(_operand(2, 3, 2, Types[0], operation),
                     "EVelkarnCompilerException: Compile mistake. Keywords: _operand, AKind");
}

} // namespace
} // namespace velkarn
