// The instruction set, one row per code. The order and the offsets are part of the compiled-module format.
// The enumeration, the builders, the text, the optimizer's view of registers and the loader's check of each operand all
// come from here. The check of compiled code takes from here which operands give up their value and which codes the
// machine does not run, and has a rule of its own for every other code.
#pragma once

// Name, mnemonic, text (a digit stands for that operand), and the operands in the order that the builder takes them.
// Instruction.h says what each sort of operand is; its number is its byte offset in the record.
// clang-format off
#define VELKARN_INSTRUCTIONS(X)                                                                                        \
    /* Constants, pushed or loaded. */                                                                                 \
    X(INT_S,     "int.s",     "0",     Int<2>)                                                                         \
    X(INT,       "int",       "0 1",   Int<2>, Out<10>)                                                                \
    X(INTB,      "intb",      "0",     Out<2>, Dword<4>)                                                               \
    X(FLT_S,     "flt.s",     "0",     Float<2>)                                                                       \
    X(FLT,       "flt",       "0 1",   Float<2>, Out<10>)                                                              \
    X(STR_S,     "str.s",     "")                                                                                      \
    X(STRL_S,    "strl.s",    "0",     Literal<2>)                                                                     \
    X(STR,       "str",       "0",     Out<2>)                                                                         \
    X(STRL,      "strl",      "0 1",   Literal<2>, Out<6>)                                                             \
    X(EXT_S,     "ext.s",     "0",     HostType<2>)                                                                    \
    X(EXT,       "ext",       "0 1",   HostType<2>, Out<10>)                                                           \
    X(FNC,       "fnc",       "0 1",   Handle<2>, Out<10>)                                                             \
    X(FNCE,      "fnce",      "0 1",   Handle<2>, Out<10>)                                                             \
    /* Copies, from the first operand to the second or onto the stack. */                                              \
    X(COPYR_S,   "copyr.s",   "0 1",   In<2>, Stack<4>)                                                                \
    X(COPYR_ST,  "copyr.st",  "0",     In<2>)                                                                          \
    X(COPYR_FS,  "copyr.fs",  "0 1",   In<2>, Static<4>)                                                               \
    X(COPYS_ST,  "copys.st",  "0",     Stack<2>)                                                                       \
    X(COPYFS,    "copyfs",    "0 1",   Static<2>, Out<10>)                                                             \
    X(COPYS,     "copys",     "0 1",   Stack<2>, Out<8>)                                                               \
    X(COPYR,     "copyr",     "0 1",   In<2>, Out<4>)                                                                  \
    /* Moves. Only the top entry and a Take operand give up what they hold; the others lend it. */                     \
    X(MOVES_S,   "moves.s",   "0",     Stack<2>)                                                                       \
    X(MOVER_S,   "mover.s",   "0 1",   Take<2>, Stack<4>)                                                              \
    X(MOVER_ST,  "mover.st",  "0",     Take<2>)                                                                        \
    X(MOVER,     "mover",     "0 1",   In<2>, Out<4>)                                                                  \
    X(MOVES,     "moves",     "0 1",   Stack<2>, Out<8>)                                                               \
    X(MOVEST,    "movest",    "0",     Out<2>)                                                                         \
    X(MOVER_FS,  "mover.fs",  "error", In<2>, Static<4>)                                                               \
    X(MOVEFS,    "movefs",    "error", Static<2>, Out<10>)                                                             \
    X(MOVES_ST,  "moves_st",  "0",     Stack<2>)                                                                       \
    /* Dropping entries and clearing a register. */                                                                    \
    X(POP_S,     "pop.s",     "0",     Dword<2>)                                                                       \
    X(POPP_S,    "popp.s",    "0",     Dword<2>)                                                                       \
    X(CLR,       "clr",       "0",     Out<2>)                                                                         \
    /* Casts between Int, Float, String and Extended. */                                                               \
    X(CASTIF,    "castif",    "0 1",   In<2>, Out<4>)                                                                  \
    X(CASTIE,    "castie",    "0 1 2", In<2>, Out<4>, Unbound<6>)                                                      \
    X(CASTFE,    "castfe",    "0 1 2", In<2>, Out<4>, Unbound<6>)                                                      \
    X(CASTSE,    "castse",    "0 1 2", In<2>, Out<4>, Unbound<6>)                                                      \
    X(CASTEI,    "castei",    "0 1",   In<2>, Out<4>)                                                                  \
    X(CASTEF,    "castef",    "0 1",   In<2>, Out<4>)                                                                  \
    X(CASTES,    "castes",    "0 1",   In<2>, Out<4>)                                                                  \
    X(CASTE,     "caste",     "0 1 2", In<2>, Out<4>, Unbound<6>)                                                      \
    /* Comparisons, which set the compare flags. */                                                                    \
    X(CMPI,      "cmpi",      "0 1",   In<2>, In<4>)                                                                   \
    X(CMPIF,     "cmpif",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPIE,     "cmpie",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPF,      "cmpf",      "0 1",   In<2>, In<4>)                                                                   \
    X(CMPFI,     "cmpfi",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPFE,     "cmpfe",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPS,      "cmps",      "0 1",   In<2>, In<4>)                                                                   \
    X(CMPSE,     "cmpse",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPE,      "cmpe",      "0 1",   In<2>, In<4>)                                                                   \
    X(CMPEI,     "cmpei",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPEF,     "cmpef",     "0 1",   In<2>, In<4>)                                                                   \
    X(CMPES,     "cmpes",     "0 1",   In<2>, In<4>)                                                                   \
    /* Arithmetic. */                                                                                                  \
    X(ADDI,      "addi",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(ADDF,      "addf",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(ADDS,      "adds",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(SUBI,      "subi",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(SUBF,      "subf",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(MULI,      "muli",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(MULF,      "mulf",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(DIVI,      "divi",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(DIVF,      "divf",      "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(NEGI,      "negi",      "0",     InOut<2>)                                                                       \
    X(NEGF,      "negf",      "0",     InOut<2>)                                                                       \
    X(NOT,       "not",       "0",     InOut<2>)                                                                       \
    X(BNOT,      "bnot",      "0",     InOut<2>)                                                                       \
    X(MOD,       "mod",       "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(AND,       "and",       "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(OR,        "or",        "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(XOR,       "xor",       "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(SHL,       "shl",       "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    X(SHR,       "shr",       "0 1 2", In<2>, In<4>, Out<6>)                                                           \
    /* Adding and subtracting one in place. */                                                                         \
    X(INCI_S,    "inci.s",    "0",     Stack<2>)                                                                       \
    X(INCF_S,    "incf.s",    "0",     Stack<2>)                                                                       \
    X(INCI_FS,   "inci.fs",   "0",     Static<2>)                                                                      \
    X(INCF_FS,   "incf.fs",   "0",     Static<2>)                                                                      \
    X(INCI,      "inci",      "0",     InOut<2>)                                                                       \
    X(INCF,      "incf",      "0",     InOut<2>)                                                                       \
    X(DECI_S,    "deci.s",    "0",     Stack<2>)                                                                       \
    X(DECF_S,    "decf.s",    "0",     Stack<2>)                                                                       \
    X(DECI_FS,   "deci.fs",   "0",     Static<2>)                                                                      \
    X(DECF_FS,   "decf.fs",   "0",     Static<2>)                                                                      \
    X(DECI,      "deci",      "0",     InOut<2>)                                                                       \
    X(DECF,      "decf",      "0",     InOut<2>)                                                                       \
    /* Library properties, fields (object, value), indexes (index first, object at 4) and host control. */             \
    X(XPGET,     "xpget",     "0 1",   Property<2>, Out<10>)                                                           \
    X(XPSET,     "xpset",     "1 0",   Property<2>, Take<10>)                                                          \
    X(XFGET,     "xfget",     "0 1 2", Int<2>, In<10>, Out<12>)                                                        \
    X(XFSET,     "xfset",     "2 0 1", Int<2>, In<10>, Take<12>)                                                       \
    X(XSFGET,    "xsfget",    "error", Int<2>, Unbound<10>, Out<18>)                                                   \
    X(XSFSET,    "xsfset",    "error", Int<2>, Unbound<10>, Take<18>)                                                  \
    X(XIGET,     "xiget",     "0 1 2", Take<2>, In<4>, Out<6>)                                                         \
    X(XISET,     "xiset",     "1 0 2", Take<2>, Take<6>, In<4>)                                                        \
    X(XCT,       "xct",       "0",     In<2>)                                                                          \
    /* Argument blocks: typed (size, holds references), then untyped (elements, floats, references). */                \
    X(VASTART,   "vastart",   "0 1",   Dword<2>, Word<6>)                                                              \
    X(VA_I8,     "va.i8",     "0",     In<2>)                                                                          \
    X(VA_I16,    "va.i16",    "0",     In<2>)                                                                          \
    X(VA_I32,    "va.i32",    "0",     In<2>)                                                                          \
    X(VA_I64,    "va.i64",    "0",     In<2>)                                                                          \
    X(VA_I8S,    "va.i8s",    "0",     In<2>)                                                                          \
    X(VA_I16S,   "va.i16s",   "0",     In<2>)                                                                          \
    X(VA_I32S,   "va.i32s",   "0",     In<2>)                                                                          \
    X(VA_I64S,   "va.i64s",   "0",     In<2>)                                                                          \
    X(VA_F32,    "va.f32",    "0",     In<2>)                                                                          \
    X(VA_F64,    "va.f64",    "0",     In<2>)                                                                          \
    X(VA_F80,    "va.f80",    "0",     In<2>)                                                                          \
    X(VA_S,      "va.s",      "0",     In<2>)                                                                          \
    X(VA_X,      "va.x",      "0",     In<2>)                                                                          \
    X(VASTART_T, "vastart.t", "0 1",   Dword<2>, Dword<6>, Dword<10>)                                                  \
    X(VAT_F,     "vat.f",     "0",     In<2>)                                                                          \
    X(VAT_I,     "vat.i",     "0",     In<2>)                                                                          \
    X(VAT_S,     "vat.s",     "0",     In<2>)                                                                          \
    X(VAT_X,     "vat.x",     "0",     Take<2>)                                                                        \
    X(VAFINISH,  "vafinish",  "")                                                                                      \
    /* Jumps. */                                                                                                       \
    X(JMP,       "jmp",       "0",     Dword<2>)                                                                       \
    X(JE,        "je",        "0",     Dword<2>)                                                                       \
    X(JNE,       "jne",       "0",     Dword<2>)                                                                       \
    X(JGT,       "jgt",       "0",     Dword<2>)                                                                       \
    X(JGE,       "jge",       "0",     Dword<2>)                                                                       \
    X(JLT,       "jlt",       "0",     Dword<2>)                                                                       \
    X(JLE,       "jle",       "0",     Dword<2>)                                                                       \
    /* Calls. The Word after a script function is its number of results, the Dword its number of parameters. */        \
    X(CALL,      "call",      "0 {1}", Entry<2>, Saved<6>, Word<8>, Dword<10>)                                         \
    X(CALL_D,    "call.d",    "0 4",   Entry<2>, Word<8>, Dword<10>, Word<14>, Dword<16>)                              \
    X(FCALL,     "fcall",     "1(0)",  Dword<2>, Dword<6>, Saved<10>, Word<12>, Dword<14>)                             \
    X(XCALL,     "xcall",     "0",     Callable<2>)                                                                    \
    X(XCALL_M,   "xcall.m",   "1 0",   Callable<2>, In<10>)                                                            \
    X(RET,       "ret",       "")                                                                                      \
    /* With Word 1, a call whose entry is not known yet: function, engine index of its module or -1, saved registers. */\
    X(NOOP,      "noop",      "",      Word<2>, Unbound<4>, Int<12>, Dword<20>)
// clang-format on

// The codes that the machine does not run. Wherever one is reached, the machine ends the run with an error of its own:
// "Instruction fnc not implemented yet." for the first list, and "Unknown opcode: 125 (tiNOOP)" for the second and for
// every code past the last row. The decoder and the check of compiled code both take them from here.
// clang-format off
#define VELKARN_NOT_IMPLEMENTED(X)                                                                                     \
    X(FNC) X(FNCE) X(CASTIE) X(CASTFE) X(CASTSE) X(CASTEI) X(CASTEF) X(CASTES) X(CASTE)                                \
    X(CMPIE) X(CMPFE) X(CMPSE) X(CMPE) X(CMPEI) X(CMPEF) X(CMPES)
#define VELKARN_UNKNOWN_TO_THE_MACHINE(X) X(POPP_S) X(XSFGET) X(XSFSET) X(NOOP)
// clang-format on
// The case labels of a list in a switch over the codes: VELKARN_NOT_IMPLEMENTED(VELKARN_CASE) return ...;
#define VELKARN_CASE(name) case ti##name:
