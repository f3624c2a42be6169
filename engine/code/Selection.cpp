/*
 * Picks an instruction by looking up the types of its operands in tables. ColumnOf turns a type
 * into a column, the table gives a code or None, and Build makes the instruction from that code
 * and the operands. An empty result tells the caller that these types have no instruction, while
 * an operation outside the table throws.
 */
#include "engine/code/Selection.h"

#include "engine/values/Errors.h"

namespace velkarn {
namespace {

constexpr TVelkarnInstructionCode None = tiNOOP;

// Every table has a column for int, float, string, extended and anything else.
using Row = std::array<TVelkarnInstructionCode, 5>;
constexpr Row Nothing = {None, None, None, None, None};

size_t ColumnOf(const TVelkarnTypeSpec& type) {
    // Int, float and string get 0, 1 and 2 by their distance from btInt, so the three must stay
    // neighbours in that order.
    if (type.Is(btInt) || type.Is(btFloat) || type.Is(btString))
        return type.BuiltInType - btInt;
    return type.Kind == tkExtended ? 3 : 4;
}

// The row is the type cast from and the column the type cast to: int to float is row 0, column 1,
// tiCASTIF.
constexpr Row Casts[] = {
    {None, tiCASTIF, None, tiCASTIE, None},
    {None, None, None, tiCASTFE, None},
    {None, None, None, tiCASTSE, None},
    {tiCASTEI, tiCASTEF, tiCASTES, tiCASTE, None},
    Nothing,
};

// The left type is the row, so int against float gives tiCMPIF and float against int tiCMPFI.
constexpr Row Comparisons[] = {
    {tiCMPI, tiCMPIF, None, tiCMPIE, None},
    {tiCMPFI, tiCMPF, None, tiCMPFE, None},
    {None, None, tiCMPS, tiCMPSE, None},
    {tiCMPEI, tiCMPEF, tiCMPES, tiCMPE, None},
    Nothing,
};

// From toAdd to toBoolNot.
constexpr Row Operations[] = {
    {tiADDI, tiADDF, tiADDS, None, None}, {tiSUBI, tiSUBF, None, None, None}, {tiMULI, tiMULF, None, None, None},
    {tiDIVI, tiDIVF, None, None, None},   {tiDIVI, None, None, None, None},   {tiMOD, None, None, None, None},
    {tiAND, None, None, None, None},      {tiOR, None, None, None, None},     {tiXOR, None, None, None, None},
    {tiSHR, None, None, None, None},      {tiSHL, None, None, None, None},    {tiNEGI, tiNEGF, None, None, None},
    {tiNOT, None, None, None, None},      {tiBNOT, None, None, None, None},
};

std::optional<TVelkarnInstruction> Build(TVelkarnInstructionCode code, const TVelkarnInstruction& operands) {
    if (code == None)
        return std::nullopt;
    return WithCode(code, operands);
}

} // namespace

std::optional<TVelkarnInstruction> SelectCastInstruction(TVelkarnRegister source, TVelkarnRegister target,
                                                         const TVelkarnTypeSpec& from, const TVelkarnTypeSpec& to) {
    return Build(Casts[ColumnOf(from)][ColumnOf(to)], Instr_CASTE(source, target, to.Reference));
}

std::optional<TVelkarnInstruction> _operand(TVelkarnRegister first, TVelkarnRegister second, TVelkarnRegister target,
                                            const TVelkarnTypeSpec& type, TVelkarnOperation operation) {
    // A unary instruction is built from the first register alone, so a different target would be
    // lost.
    if (IsUnary(operation) && first != target)
        throw EVelkarnCompilerException("Compiler mistake. Keywords: _operand, toNegate-toNot-toBoolNot, AOp1-ATRI");
    // Keeps the row inside the table, which starts at toAdd: toAdd on strings is row 0, column 2,
    // tiADDS.
    if (operation < toAdd || operation > toBoolNot)
        throw EVelkarnCompilerException("Compile mistake. Keywords: _operand, AKind");
    return Build(Operations[operation - toAdd][ColumnOf(type)],
                 IsUnary(operation) ? Instr_NEGI(first) : Instr_ADDI(first, second, target));
}

std::optional<TVelkarnInstruction> SelectCompareInstruction(TVelkarnRegister left, TVelkarnRegister right,
                                                            const TVelkarnTypeSpec& leftType,
                                                            const TVelkarnTypeSpec& rightType) {
    return Build(Comparisons[ColumnOf(leftType)][ColumnOf(rightType)], Instr_CMPI(left, right));
}

} // namespace velkarn
