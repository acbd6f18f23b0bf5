#include <CLI/CLI.hpp>
#include <string>

#include "cli/CompareCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/DecodeCommand.h"
#include "cli/InfoCommand.h"
#include "cli/Interrupt.h"

int main(int argc, char** argv) {
    CLI::App app{"Zovirava ADPCM Tool: turns PCM wave files into 4-bit ADPCM streams or plain PCM "
                 "for the sound chip, with assembler listings."};
    app.name("zovirava-cli");
    app.set_version_flag("--version", std::string("zovirava-cli ") + ZOVIRAVA_VERSION);
    app.require_subcommand(1);

    TInfoOptions info;
    TConvertOptions convert;
    TDecodeOptions decode;
    TCompareOptions compare;
    AddInfoCommand(app, info);
    AddConvertCommand(app, convert);
    AddDecodeCommand(app, decode);
    AddCompareCommand(app, compare);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11's own codes start at 100; help and version exit with 0.
        return app.exit(error) == 0 ? 0 : 2;
    }
    InstallInterruptHandlers();
    if (app.got_subcommand("info")) return RunInfoCommand(info);
    if (app.got_subcommand("convert")) return RunConvertCommand(convert);
    if (app.got_subcommand("decode")) return RunDecodeCommand(decode);
    return RunCompareCommand(compare);
}
