#include "host/HostMain.h"

#include "engine/Engine.h"
#include "engine/stdlib/StandardLibraries.h"
#include "framework/AppContainer.h"
#include "framework/Logger.h"
#include "host/StopSignals.h"
#include "host/VelkarnSkyvaleDorvex.h"
#include "platform/Console.h"
#include "platform/StopRequest.h"

namespace skyvale {

namespace {

using namespace velkarn;

void OpenWindow(TAppContainer& app, const Configuration& configuration) {
    if (!app.CreateWindow(configuration.Width, configuration.Height, configuration.Bits, configuration.Fullscreen))
        throw Exception(app.WindowError());
}

// A request to stop that comes between scripts ends the game as its last frame does.
bool Stopping() {
    return platform::StopRequest() != 0;
}

// False, having called nothing, once the game is asked to stop.
bool CallEntry(const TVelkarnModule& script, const std::string& name, std::vector<TVelkarnValue> arguments = {}) {
    if (Stopping())
        return false;
    const TVelkarnFunction* function = script.FindPublicFunction(name);
    if (!function)
        throw EVelkarnException("Could not find function '" + name + "' in module '" + script.Name +
                                "'. It must be declared public.");
    function->Call(std::move(arguments));
    platform::FlushConsole(); // A pipe would otherwise see nothing until the game is over.
    return true;
}

// The engine ends here, with or without an error, so every script object is freed while the framework still runs.
void RunScript(const TAppContainer& app, const std::string& scriptFileName) {
    TVelkarn scriptEngine;
    scriptEngine.LoadLibrary<TVelkarnLibStd>();
    scriptEngine.LoadLibrary<TVelkarnLibStdIO>();
    scriptEngine.LoadLibrary<TLibSkyvaleDorvex>();
    const TVelkarnModule& scriptModule = scriptEngine.LoadModuleFromFile(scriptFileName);
    if (Stopping())
        return;
    scriptEngine.InstallVirtualMachine(); // This runs the initialisers of the globals.

    if (!CallEntry(scriptModule, "INITIALIZE"))
        return;
    TsvWindow& window = *ActiveWindow();
    while (app.Run()) {
        window.BeginScene();
        if (!CallEntry(scriptModule, "RENDER") ||
            !CallEntry(scriptModule, "UPDATE", {MakeFloatValue(window.GetFrameTime())}))
            return;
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
    CatchStopSignals();
    TAppContainer app; // Its end saves the log.
    TsvLogger::GetInstance().SetFileName(LogFileName(command));
    try {
        const std::optional<std::string> scriptFileName = FindScriptFile(command);
        if (!scriptFileName)
            throw Exception("No script file specified.");
        OpenWindow(app, LoadConfiguration(command));
        CatchStopSignals();
        RunScript(app, *scriptFileName);
        return 0;
    } catch (const std::exception& error) {
        Report(error);
        // As a shell says of a program that a signal has ended, so that whoever started it can tell.
        const int cause = platform::StopRequest();
        return cause > 0 ? 128 + cause : 1;
    }
}

} // namespace skyvale
