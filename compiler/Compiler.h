// Compiles one source text into one module, in a single pass.
#pragma once

#include "engine/modules/Module.h"

namespace velkarn {

class TVelkarnCompileState;

// What any compiler does besides parsing: it keeps the error and fills the module's tables.
class TVelkarnCustomCompiler {
public:
    explicit TVelkarnCustomCompiler(TVelkarnModule& module) : Module(module) {}
    virtual ~TVelkarnCustomCompiler() = default;

    TVelkarnModule& Module;

    // False for a mistake in the script, which ErrorText describes. A number that does not convert, a prototype
    // without a definition and an import that fails to load are thrown instead.
    virtual bool CompileFromStream(std::string_view source, uint32_t flags) = 0;
    virtual void DumpState() const {}

    // A later report replaces an earlier one. With a negative line or column the text has no position.
    void CompilerError(const std::string& message, int32_t column, int32_t line);
    bool GetHasError() const { return !errorText_.empty(); }
    const std::string& ErrorText() const { return errorText_; }

    // The place in the module's table, where it is added unless it is there.
    int32_t GetStringIndex(const std::string& literal);
    uint32_t GetHostTypeIndex(const TVelkarnHostObjectType& type);

protected:
    // Forgets the error and the literals of an earlier compilation on this object, which may have been of another
    // source or undone since. The literals that the module still has are shared as before.
    void StartCompilation();
    // Lists what the finished code uses of the host, and where.
    void CollectExternalReferences();

private:
    std::string errorText_;
    std::unordered_map<std::string, int32_t> stringIndexes_;
    size_t stringBytes_ = 0;
};

class TVelkarnDefaultCompiler final : public TVelkarnCustomCompiler {
public:
    using TVelkarnCustomCompiler::TVelkarnCustomCompiler;

    bool CompileFromStream(std::string_view source, uint32_t flags) override;

    // Prints where a running compilation stands, for use from a debugger.
    void DumpState() const override;

private:
    void Compile(std::string_view source, bool optimize);

    const TVelkarnCompileState* state_ = nullptr;
};

} // namespace velkarn
