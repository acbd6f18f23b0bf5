/*
 * Runs the command line from the raw arguments to the exit status. Each subcommand is registered
 * with its own options struct, the arguments are settled and parsed, and the chosen command's Run
 * function gets its struct and gives the status. Usage errors end with 2 before any command
 * starts, and running out of memory in a command ends with 1.
 */
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/BuildCommand.h"
#include "cli/CompareCommand.h"
#include "cli/ConsoleSetup.h"
#include "cli/ConvertCommand.h"
#include "cli/DecodeCommand.h"
#include "cli/InfoCommand.h"
#include "cli/Interrupt.h"
#include "cli/OptionValues.h"
#include "core/Messages.h"

int main(int argc, char** argv) {
    PrepareStandardStreams();
    TUtf8Arguments arguments(argc, argv);
    CLI::App app{"Zovirava ADPCM Tool: turns PCM wave files into 4-bit ADPCM streams or plain PCM "
                 "for the sound chip, with assembler listings."};
    app.name("zovirava-cli");
    app.set_version_flag("--version", std::string("zovirava-cli ") + ZOVIRAVA_VERSION);
    // Exactly one subcommand must be given, so the code after the parse can treat compare as the
    // case that remains.
    app.require_subcommand(1);

    // Declared in main so that the structs outlive both the parse and the run.
    TInfoOptions info;
    TConvertOptions convert;
    TDecodeOptions decode;
    TCompareOptions compare;
    TBuildOptions build;
    AddInfoCommand(app, info);
    AddConvertCommand(app, convert);
    AddDecodeCommand(app, decode);
    AddCompareCommand(app, compare);
    AddBuildCommand(app, build);

    // Leaves out the program's name; with a count of 0 nothing is skipped, which keeps the range
    // valid.
    std::vector<std::string> args(arguments.Values() + (arguments.Count() > 0 ? 1 : 0),
                                  arguments.Values() + arguments.Count());
    // Only convert needs settling, and it must happen before the parse. The command word is held
    // back meanwhile and then put in front again.
    if (!args.empty() && args.front() == "convert") {
        std::vector<std::string> rest(args.begin() + 1, args.end());
        SettleConvertArguments(rest, convert);
        rest.insert(rest.begin(), args.front());
        args = std::move(rest);
    }
    std::reverse(args.begin(), args.end()); // CLI11 takes a list from its end
    try {
        // Help and version requests arrive as exceptions too; app.exit prints their text or the
        // error's.
        app.parse(args);
    } catch (const CLI::ParseError& error) {
        // CLI11's own codes start at 100; help and version exit with 0.
        return app.exit(error) == 0 ? 0 : 2;
    }
    // Comes after the parse, so a signal before this point still has its default effect.
    InstallInterruptHandlers();
    // A file too large for the memory there is fails that command, not the
    // process: outputs in the making are removed on the way out.
    std::string outOfMemory;
    try {
        if (app.got_subcommand("info")) {
            // front() must not be called on an empty list, so without files the line is made from
            // an empty name.
            outOfMemory = CommandOutOfMemoryLine(TCommandKind::Info, info.Files.empty() ? std::string() : info.Files.front());
            return RunInfoCommand(info);
        }
        if (app.got_subcommand("convert")) {
            outOfMemory = CommandOutOfMemoryLine(TCommandKind::Convert);
            return RunConvertCommand(convert);
        }
        if (app.got_subcommand("build")) {
            outOfMemory = CommandOutOfMemoryLine(TCommandKind::Build, build.SetFile);
            return RunBuildCommand(build);
        }
        if (app.got_subcommand("decode")) {
            outOfMemory = CommandOutOfMemoryLine(TCommandKind::Decode, decode.Input);
            return RunDecodeCommand(decode);
        }
        // No test is needed here: the other four commands have returned above.
        outOfMemory = CommandOutOfMemoryLine(TCommandKind::Compare, compare.Source, compare.Decoded);
        return RunCompareCommand(compare);
    } catch (const std::bad_alloc&) {
        // Made beforehand: with no memory left, building the text could fail too.
        std::fprintf(stderr, "%s\n", outOfMemory.c_str());
        return 1;
    }
}
