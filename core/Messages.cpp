#include "core/Messages.h"

#include "audio/SampleLoader.h"
#include "base/OutputFile.h"

std::string CantFindMessage(const std::string& path) { return "Can't find file \"" + path + "\"."; }

std::string NoSamplesMessage(const std::string& path) { return "The file \"" + path + "\" holds no samples."; }

std::string OutOfMemoryMessage(const std::string& path) { return "Not enough memory to convert \"" + path + "\"."; }

TFailure MakeFailure(TFailureKind kind, const std::string& path, std::uint16_t formatTag) {
    switch (kind) {
    case TFailureKind::SourceNotFound:
        return {kind, path, CantFindMessage(path)};
    case TFailureKind::NotPcm:
        return {kind, path, NotPcmMessage(path, formatTag)};
    case TFailureKind::BadWidth:
        return {kind, path, kBitsMessage};
    case TFailureKind::NoSamples:
        return {kind, path, NoSamplesMessage(path)};
    case TFailureKind::CantCreate:
        return {kind, path, CantCreateMessage(path)};
    case TFailureKind::WriteFailed:
        return {kind, path, WriteFailedMessage(path)};
    case TFailureKind::OutOfMemory:
        return {kind, path, OutOfMemoryMessage(path)};
    case TFailureKind::PrepareFailed:
        break; // its text comes from the step that failed
    }
    return {kind, path, std::string()};
}
