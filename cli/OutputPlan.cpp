#include "cli/OutputPlan.h"

#include "cli/ConsoleHost.h"
#include "core/OutputNaming.h"
#include "core/Paths.h"
#include "core/Playlist.h"

TOutputPlan PlanOutputs(const TConversionSettings& base, const std::string& sourcePath) {
    TConversionSettings settings = base;
    TConsoleHost host(settings);
    TPlaylist playlist;
    const TPlaylistEntry& entry =
        AppendPlaylistEntry(playlist, FileNamePart(sourcePath), sourcePath);
    DeriveOutputNames(settings, entry, host);

    // While the destination follows the source, the naming has just set the
    // folder; otherwise the run ends the typed folder with a separator first.
    const std::string folder = settings.FollowSourceFolder
                                   ? settings.DestinationFolder
                                   : WithTrailingSeparator(settings.DestinationFolder);
    TOutputPlan plan;
    plan.Messages = host.Messages;
    plan.Outputs.push_back(folder + settings.BinaryName);
    if (settings.OutputFormat == kFormatAdpcm) {
        if (settings.ListingEnabled) plan.Outputs.push_back(folder + settings.ListingName);
        if (settings.PreviewEnabled) plan.Outputs.push_back(folder + settings.PreviewName);
    } else if (settings.ListingEnabled && ResolutionValue(settings.Resolution) == 8) {
        plan.Outputs.push_back(folder + settings.ListingName); // no listing beside a 9-bit wave
    }
    return plan;
}
