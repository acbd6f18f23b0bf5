#include "cli/ConvertJob.h"

#include <filesystem>
#include <span>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "cli/ConsoleHost.h"
#include "cli/FileBytes.h"
#include "cli/SignalStats.h"
#include "cli/WorkSamples.h"
#include "codec/Decoder.h"
#include "core/ConversionContext.h"
#include "core/Paths.h"
#include "core/Playlist.h"
#include "core/RunConversion.h"
#include "writers/OutputFile.h"

namespace {

// Enough to tell whether a file was (re)written. Outputs are renamed into place
// from a fresh file, so the file's identity changes even when a rerun writes
// the same bytes within the clock's granularity.
struct TFileStamp {
    bool Exists = false;
    std::uintmax_t Identity = 0;
    std::uintmax_t Size = 0;
    std::int64_t TimeNs = 0;
    bool operator==(const TFileStamp&) const = default;
};

TFileStamp StampOf(const std::string& path) {
    TFileStamp stamp;
#ifndef _WIN32
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.Exists = true;
    stamp.Identity = static_cast<std::uintmax_t>(info.st_ino);
    stamp.Size = static_cast<std::uintmax_t>(info.st_size);
    stamp.TimeNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
#else
    std::error_code error;
    const std::filesystem::path p = PathFromUtf8(path);
    if (!std::filesystem::is_regular_file(p, error)) return stamp;
    stamp.Exists = true;
    stamp.Size = std::filesystem::file_size(p, error);
    stamp.TimeNs = std::filesystem::last_write_time(p, error).time_since_epoch().count();
#endif
    return stamp;
}

// The figures come from the real outputs: the source loaded again as the run
// loads it, against the stream written, decoded.
std::string QualityReport(const TConversionSettings& settings, const std::string& sourcePath,
                          const std::string& streamPath, std::vector<std::string>& errors) {
    const int resolution = ResolutionValue(settings.Resolution);
    TConversionSettings scratch = settings;
    TConsoleHost host(scratch);
    TWorkSamples source;
    if (!LoadWorkSamples(sourcePath, resolution, source, host)) {
        for (const std::string& line : FailureLines(host.Messages, sourcePath))
            errors.push_back(line);
        return {};
    }
    std::vector<std::uint8_t> stream;
    if (!ReadFileBytes(streamPath, stream)) {
        errors.push_back(sourcePath + ": cannot read back \"" + streamPath + "\" for the report.");
        return {};
    }
    const TDecodedStream decoded = DecodeAdpcmStream(stream, resolution);
    if (!decoded.Valid || decoded.Samples.size() < source.Values.size()) {
        errors.push_back(sourcePath + ": \"" + streamPath +
                         "\" does not decode to the source's samples.");
        return {};
    }
    const std::vector<std::int32_t> played(decoded.Samples.begin(),
                                           decoded.Samples.begin() + source.Values.size());
    const TSignalStats stats = CompareSignals(source.Values, played);
    const std::string mode = settings.Mode == kModeFast ? "fast" : "normal";
    return sourcePath + ": resolution " + settings.Resolution + ", " + mode + " mode: " +
           FormatSignalStats(stats);
}

} // namespace

TJobResult ConvertOneFile(const TConversionSettings& base, const std::string& sourcePath,
                          const std::vector<std::string>& outputs, const TJobOptions& options,
                          const std::function<void(int)>& progress) {
    std::vector<TFileStamp> before;
    for (const std::string& output : outputs) before.push_back(StampOf(output));

    TConversionSettings settings = base;
    TConversionContext context;
    TPlaylist playlist;
    AppendPlaylistEntry(playlist, FileNamePart(sourcePath), sourcePath);
    TConsoleHost host(settings, progress);
    RunConversion(context, settings, playlist, host);

    TJobResult result;
    result.ErrorLines = FailureLines(host.Messages, sourcePath);
    result.Failed = !host.Messages.empty();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const TFileStamp after = StampOf(outputs[i]);
        if (after.Exists && !(after == before[i])) {
            if (options.ListWritten) result.OutputLines.push_back(outputs[i]);
        } else if (!result.Failed) {
            // A run that stays silent about an output it did not write (the PCM
            // run skips an output it cannot create) must not pass for success.
            result.ErrorLines.push_back(sourcePath + ": " + CantCreateMessage(outputs[i]));
            result.Failed = true;
        }
    }
    if (options.Report && !result.Failed && settings.OutputFormat == kFormatAdpcm) {
        std::string line = QualityReport(settings, sourcePath, outputs.front(), result.ErrorLines);
        if (line.empty())
            result.Failed = true;
        else
            result.OutputLines.push_back(std::move(line));
    }
    return result;
}
