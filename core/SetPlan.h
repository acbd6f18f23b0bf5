#pragma once
#include <string>
#include <vector>

#include "core/ConversionJob.h"
#include "core/SoundSet.h"

// One sound of a set as it will be converted.
struct TSoundPlan {
    TConversionJob Job; // its outputs are Job.Outputs, binary first
    std::string Name;   // its identifier in the indexes
    TConversionSettings Settings; // the job was planned from
};

struct TSetPlan {
    std::vector<TSoundPlan> Sounds;
    std::string HeaderPath;  // bank.h beside the bank; empty without a bank
    std::string IncludePath; // bank.inc
    std::string RecordPath;  // in the output folder, named after the set file
    std::vector<TSetProblem> Problems;
};

// Settles every sound's job, name and outputs and checks what only the plan
// shows: the options that exclude each other, two sounds with one name or one
// output, an output that is a source or one of the bank's files, a listing
// syntax other than db while sounds still write listings, and sources that
// are not there. Nothing is written.
TSetPlan PlanSoundSet(const TSoundSet& set);

// 2 when any problem is a mistake in the file, else 1 when a source is
// missing, 0 without problems.
int SetProblemsExitStatus(const std::vector<TSetProblem>& problems);
