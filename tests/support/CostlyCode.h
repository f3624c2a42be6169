// Code made by hand to make the check of compiled code work as hard as it can: each shape makes one of its parts loop
// as long as it can for code of that size. The tests hold the check's steps for each instruction to what they are at a
// smaller size, and the benchmark times them at a million instructions.
#pragma once

#include "tests/support/TestLibrary.h"

#include <functional>

namespace velkarn::costly {

using Code = TVelkarnInstructionArray;
inline constexpr TVelkarnRegister A = 2;

inline int32_t Here(const Code& code) {
    return static_cast<int32_t>(code.size());
}

// A shape at a size n, which takes its pointers from the library "test". Its code of about n instructions begins with
// the initialisation code; a public function, if any, begins at 1.
struct Shape {
    const char* Name;
    bool HasFunction;
    std::function<Code(int32_t n, const TVelkarnLibrary& test)> Make;
};

// The initialisation code pushes n / 2 globals, then repeats the step for as many instructions again, then leaves the
// code; the function at the end, which the steps may call, returns at once.
inline Code Initialisation(int32_t n, const std::function<void(Code&, int32_t f)>& step) {
    const int32_t half = n / 2;
    Code code(half, Instr_INT_S(7));
    Code one;
    step(one, 0);
    const int32_t rounds = half / Here(one);
    const int32_t f = half + rounds * Here(one) + 1;
    for (int32_t round = 0; round < rounds; ++round) // as the shape says
        step(code, f);
    code.push_back(Instr_JMP(-2));
    code.push_back(Instr_RET());
    return code;
}

// A public function that pushes n / 2 locals over what the start leaves, and then repeats the step for as many
// instructions again; the last path ends in an instruction that the machine refuses to run.
inline Code Function(int32_t n, const std::function<void(Code&)>& step, const Code& start = {}) {
    Code code = {Instr_JMP(-2)};
    code.insert(code.end(), start.begin(), start.end());
    code.insert(code.end(), n / 2, Instr_INT_S(7));
    Code one;
    step(one);
    for (int32_t round = 0; round < n / 2 / Here(one); ++round) // as the shape says
        step(code);
    code.push_back(Instr_FNC(0, A));
    return code;
}

// An object of the library's that its property "root" holds, put under host control and pushed.
inline Code ToHost(const TVelkarnLibrary& test) {
    return {Instr_XPGET(test.FindProperty("root"), A), Instr_XCT(A), Instr_MOVER_ST(A)};
}

inline const Shape Shapes[] = {
    // Each call may use every global pushed before it.
    {"globals lent to each call", false,
     [](int32_t n, const TVelkarnLibrary&) {
         return Initialisation(n, [](Code& code, int32_t f) { code.push_back(Instr_CALL(f, 1, 0, 0)); });
     }},
    {"globals lent to each call where paths meet", false,
     [](int32_t n, const TVelkarnLibrary&) {
         return Initialisation(n, [](Code& code, int32_t f) {
             code.push_back(Instr_JE(Here(code) + 1));
             code.push_back(Instr_CALL(f, 1, 0, 0));
         });
     }},
    {"the first global counted up before each call", false,
     [](int32_t n, const TVelkarnLibrary&) {
         return Initialisation(n, [](Code& code, int32_t f) {
             code.push_back(Instr_INCI_S({scModule, 0}));
             code.push_back(Instr_CALL(f, 1, 0, 0));
         });
     }},
    {"the initialisation code left on each path", false,
     [](int32_t n, const TVelkarnLibrary&) {
         return Initialisation(n, [](Code& code, int32_t) { code.push_back(Instr_JE(-2)); });
     }},
    // An object under host control waits for the host routine at the end, above the globals that each call may use.
    {"an entry that goes to the host above the globals lent to each call", false,
     [](int32_t n, const TVelkarnLibrary& test) {
         Code code(n / 2, Instr_INT_S(7));
         const Code toHost = ToHost(test);
         code.insert(code.end(), toHost.begin(), toHost.end());
         const int32_t f = Here(code) + n / 2 + 2;
         code.insert(code.end(), n / 2, Instr_CALL(f, 1, 0, 0));
         code.insert(code.end(), {Instr_XCALL(test.FindHostFunction("ADOPT")), Instr_JMP(-2), Instr_RET()});
         return code;
     }},
    // Each call goes to a function of its own.
    {"a function for each call", false,
     [](int32_t n, const TVelkarnLibrary&) {
         Code code;
         for (int32_t call = 0; call < n / 2; ++call) // one for each function
             code.push_back(Instr_CALL(n / 2 + 1 + call, 1, 0, 0));
         code.push_back(Instr_JMP(-2));
         code.insert(code.end(), n / 2, Instr_RET());
         return code;
     }},
    // Paths that each end over a deep stack.
    {"returns over every local", true,
     [](int32_t n, const TVelkarnLibrary&) {
         return Function(n, [](Code& code) { code.insert(code.end(), {Instr_JE(Here(code) + 2), Instr_RET()}); });
     }},
    {"every local popped", true,
     [](int32_t n, const TVelkarnLibrary&) {
         return Function(n, [n](Code& code) {
             code.insert(code.end(), {Instr_JE(Here(code) + 3), Instr_POP_S(n / 2), Instr_RET()});
         });
     }},
    {"pops above an entry that goes to the host", true,
     [](int32_t n, const TVelkarnLibrary& test) {
         return Function(
             n,
             [](Code& code) {
                 code.insert(code.end(), {Instr_INT_S(1), Instr_POP_S(1)});
             },
             ToHost(test));
     }},
    // Each point where paths meet keeps registers of its own.
    {"registers of their own where paths meet", true,
     [](int32_t n, const TVelkarnLibrary&) {
         return Function(n, [](Code& code) {
             code.push_back(Instr_INT(Here(code), static_cast<TVelkarnRegister>(A + Here(code) % 500)));
             code.push_back(Instr_JE(Here(code) + 1));
         });
     }},
    {"registers and entries of their own where paths meet", true,
     [](int32_t n, const TVelkarnLibrary&) {
         return Function(n, [n](Code& code) {
             const auto r = static_cast<TVelkarnRegister>(A + Here(code) % 500);
             code.push_back(Instr_INT(Here(code), r));
             code.push_back(Instr_COPYR_S(r, {scLocals, Here(code) * 97 % (n / 2)}));
             code.push_back(Instr_JE(Here(code) + 1));
         });
     }},
    // Each loop head keeps what it knows until its loop has settled.
    {"loops around loops", true,
     [](int32_t n, const TVelkarnLibrary&) {
         return Function(n, [n](Code& code) {
             const int32_t outer = Here(code);
             const auto r = static_cast<TVelkarnRegister>(A + Here(code) % 500);
             code.push_back(Instr_INT(Here(code), r));
             code.push_back(Instr_COPYR_S(r, {scLocals, Here(code) * 97 % (n / 2)}));
             code.push_back(Instr_JE(outer + 1));
             code.push_back(Instr_JE(outer));
         });
     }},
    {"loops of their own registers and entries", true,
     [](int32_t n, const TVelkarnLibrary&) {
         return Function(n, [n](Code& code) {
             const int32_t head = Here(code);
             const auto r = static_cast<TVelkarnRegister>(A + Here(code) % 500);
             code.push_back(Instr_INT(Here(code), r));
             code.push_back(Instr_COPYR_S(r, {scLocals, Here(code) * 97 % (n / 2)}));
             code.push_back(Instr_JE(head));
         });
     }},
};

// Calls on separate paths, each of which takes every entry as its parameters: the work grows with the square of the
// size, so the budget refuses it once it is large.
inline Code CallsOfEveryEntry(int32_t n) {
    return Function(n, [n](Code& code) {
        code.insert(code.end(), {Instr_JE(Here(code) + 3), Instr_CALL(1, 1, 0, n / 2), Instr_RET()});
    });
}

} // namespace velkarn::costly
