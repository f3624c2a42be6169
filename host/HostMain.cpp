#include "host/HostMain.h"

#include "engine/Engine.h"
#include "engine/stdlib/StandardLibraries.h"
#include "framework/AppContainer.h"
#include "framework/Logger.h"
#include "host/VelkarnSkyvaleDorvex.h"
#include "platform/Console.h"

namespace skyvale {

namespace {

using namespace velkarn;

void OpenWindow(TAppContainer& app, const Configuration& configuration) {
    if (!app.CreateWindow(configuration.Width, configuration.Height, configuration.Bits, configuration.Fullscreen))
        throw Exception(app.WindowError());
}

void CallEntry(const TVelkarnModule& script, const std::string& name, std::vector<TVelkarnValue> arguments = {}) {
    const TVelkarnFunction* function = script.FindPublicFunction(name);
    if (!function)
        throw EVelkarnException("Could not find function '" + name + "' in module '" + script.Name +
                                "'. It must be declared public.");
    function->Call(std::move(arguments));
    platform::FlushConsole(); // A pipe would otherwise see nothing until the game is over.
}

// The engine ends here, with or without an error, so every script object is freed while the framework still runs.
void RunScript(const TAppContainer& app, const std::string& scriptFileName) {
    TVelkarn scriptEngine;
    scriptEngine.LoadLibrary<TVelkarnLibStd>();
    scriptEngine.LoadLibrary<TVelkarnLibStdIO>();
    scriptEngine.LoadLibrary<TLibSkyvaleDorvex>();
    const TVelkarnModule& scriptModule = scriptEngine.LoadModuleFromFile(scriptFileName);
    scriptEngine.InstallVirtualMachine();

    CallEntry(scriptModule, "INITIALIZE");
    TsvWindow& window = *ActiveWindow();
    while (app.Run()) {
        window.BeginScene();
        CallEntry(scriptModule, "RENDER");
        CallEntry(scriptModule, "UPDATE", {MakeFloatValue(window.GetFrameTime())});
        window.EndScene();
    }
}

// The address is always 0. It is the message that says where in a script the error arose.
void Report(const std::exception& error) {
    platform::WriteConsole("An unhandled exception occurred at $00000000 :\n" + ClassNameOf(error) + " : " +
                           error.what() + "\n\n");
    platform::FlushConsole();
}

} // namespace

int HostMain(const CommandLine& command) {
    TAppContainer app; // Its end saves the log.
    TsvLogger::GetInstance().SetFileName(LogFileName(command));
    try {
        const std::optional<std::string> scriptFileName = FindScriptFile(command);
        if (!scriptFileName)
            throw Exception("No script file specified.");
        OpenWindow(app, LoadConfiguration(command));
        RunScript(app, *scriptFileName);
        return 0;
    } catch (const std::exception& error) {
        Report(error);
        return 1;
    }
}

} // namespace skyvale
