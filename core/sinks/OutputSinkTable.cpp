// Which writer makes each output beside the binary, in the order they are
// put in place.
#include <iterator>

#include "core/sinks/OutputSink.h"

namespace {

using TMakeSink = std::unique_ptr<TOutputSink> (*)(const TConversionJob&, const std::string&, const TOutputHeads&);

// A named constant because the table holds a pointer to it; its static storage keeps the pointer
// CompanionOf returns valid for the whole run.
constexpr TOutputKind kListing = TOutputKind::Listing;

struct TSinkRow {
    TOutputKind Kind;
    TMakeSink Make;
    const TOutputKind* Companion; // dropped when this one failed
};

constexpr TSinkRow kSinks[] = {
    {TOutputKind::Listing, MakeListingSink, nullptr},
    {TOutputKind::CArray, MakeCArraySink, &kListing},
    {TOutputKind::Preview, MakePreviewSink, nullptr},
};

const TSinkRow* RowOf(TOutputKind kind) {
    for (const TSinkRow& row : kSinks)
        if (row.Kind == kind) return &row;
    return nullptr;
}

} // namespace

std::vector<std::unique_ptr<TOutputSink>> MakeOutputSinks(const TConversionJob& job, const TOutputHeads& heads) {
    std::vector<std::unique_ptr<TOutputSink>> sinks;
    // Rows outside and outputs inside, so the table sets the order: a job that plans Preview
    // before Listing still gets the listing's sink first.
    for (const TSinkRow& row : kSinks)
        for (const TPlannedOutput& output : job.Outputs)
            if (output.Kind == row.Kind) {
                sinks.push_back(row.Make(job, output.Path, heads));
                // Set as soon as the sink is made, since it has to come before Begin creates the
                // file.
                if (job.KeepDigests) sinks.back()->KeepDigest();
            }
    return sinks;
}

const TOutputKind* CompanionOf(TOutputKind kind) {
    const TSinkRow* row = RowOf(kind);
    // Null both for a kind without a row and for a row without a companion.
    return row ? row->Companion : nullptr;
}
