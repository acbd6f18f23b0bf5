// A real project of each kind (CMake with Ninja, CMake with Makefiles, a plain
// Makefile with the make fragment) builds a sound set and a program that
// includes its bank.h: a change to one source rebuilds that sound and what
// includes the bank, and nothing else; nothing changed rebuilds nothing.
#include <filesystem>
#include <map>

#include "cli/CliSignals.h"
#include "cli/CliTest.h"

namespace fs = std::filesystem;

namespace {

struct TProject {
    const char* What;
    std::vector<const char*> Tools;
    const char* Configure; // "" when there is nothing to configure
    const char* Build;
    const char* Program;              // the program built, relative to the project
    std::vector<const char*> Objects; // main's, then other's
};

const TProject kProjects[] = {
    {"CMake and Ninja",
     {"cmake", "ninja"},
     "cmake -S . -B build -G Ninja -DZOVIRAVA_CLI=\"$ZOVIRAVA_CLI\"",
     "cmake --build build",
     "build/firmware",
     {"build/CMakeFiles/firmware.dir/main.c.o", "build/CMakeFiles/firmware.dir/other.c.o"}},
    {"CMake and Makefiles",
     {"cmake", "make"},
     "cmake -S . -B build -G \"Unix Makefiles\" -DZOVIRAVA_CLI=\"$ZOVIRAVA_CLI\"",
     "cmake --build build",
     "build/firmware",
     {"build/CMakeFiles/firmware.dir/main.c.o", "build/CMakeFiles/firmware.dir/other.c.o"}},
    {"make fragment", {"make"}, "", "make firmware", "firmware", {"main.o", "other.o"}},
};

void PrintTo(const TProject& project, std::ostream* out) { *out << project.What; }

class BuildSystemsTest : public CliTest, public ::testing::WithParamInterface<TProject> {
protected:
    void WriteText(const std::string& name, const std::string& text) const {
        fs::create_directories(fs::path(Path(name)).parent_path());
        WriteBytes(Path(name), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void WriteSound(const std::string& name, std::size_t samples, int seed) const {
        fs::create_directories(fs::path(Path(name)).parent_path());
        WriteBytes(Path(name), MakeWave16(1, 8000, TestSignal16(samples, seed)));
    }
    // The times of the set's files, the stamp, the objects and the program,
    // by their paths relative to the project (the build tools' own
    // bookkeeping changes at every run).
    std::map<std::string, long long> Times(const TProject& project) const {
        std::map<std::string, long long> times;
        for (const auto& entry : fs::recursive_directory_iterator(Path(""))) {
            const std::string name = fs::relative(entry.path(), Path("")).generic_string();
            const bool ours = name.rfind("sounds/", 0) == 0 || name.ends_with(".o") ||
                              name.find("stamp") != std::string::npos || name == project.Program;
            if (entry.is_regular_file() && ours) times[name] = entry.last_write_time().time_since_epoch().count();
        }
        return times;
    }
    TCliRun Shell(const std::string& command) const { return RunShell(Dir.Folder(), command); }
};

TEST_P(BuildSystemsTest, RebuildsWhatChangedAndNothingElse) {
#ifdef _WIN32
    GTEST_SKIP() << "the projects are built with the build machine's own tools";
#else
    const TProject& project = GetParam();
    for (const char* tool : project.Tools)
        if (Shell(std::string("command -v ") + tool).Status != 0) GTEST_SKIP() << tool << " is not installed";
    if (Shell("command -v cc").Status != 0) GTEST_SKIP() << "no C compiler";
    WriteSound("sounds/a.wav", 3000, 1);
    WriteSound("sounds/b.wav", 2000, 2);
    WriteText("sounds/set.toml", "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n"
                                 "[[sound]]\nsource = \"a.wav\"\nname = \"A\"\n"
                                 "[[sound]]\nsource = \"b.wav\"\nname = \"B\"\n");
    WriteText("main.c", "#include <stdio.h>\n#include \"bank.h\"\n"
                        "int other(void);\n"
                        "int main(void) {\n"
                        "    printf(\"%lu %lu %lu\\n\", (unsigned long)A_LEN, (unsigned long)B_LEN,\n"
                        "           (unsigned long)BANK_SIZE);\n"
                        "    return other();\n}\n");
    WriteText("other.c", "int other(void) { return 0; }\n");
    const std::string cmake = ZOVIRAVA_CMAKE_DIR;
    WriteText("CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.21)\nproject(firmware C)\n"
              "list(APPEND CMAKE_MODULE_PATH \"" +
                  cmake +
                  "\")\n"
                  "include(ZoviravaSoundSet)\n"
                  "zovirava_add_sound_set(sounds sounds/set.toml)\n"
                  "add_executable(firmware main.c other.c)\n"
                  "add_dependencies(firmware sounds)\n"
                  "target_include_directories(firmware PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sounds)\n");
    WriteText("Makefile", "include " + cmake +
                              "/zovirava.mk\n"
                              "$(eval $(call zovirava_sound_set,SOUNDS,sounds/set.toml))\n"
                              "firmware: main.o other.o\n\tcc -o $@ main.o other.o\n"
                              "main.o: main.c sounds/bank.h\n\tcc -std=c99 -pedantic -Isounds -c -o $@ main.c\n"
                              "other.o: other.c\n\tcc -c -o $@ other.c\n");
    const std::string env = "ZOVIRAVA_CLI=" + Quoted(CliPath()) + " && export ZOVIRAVA_CLI && ";
    if (*project.Configure) {
        const TCliRun configure = Shell(env + project.Configure);
        ASSERT_EQ(configure.Status, 0) << configure.Out << configure.Err;
    }
    const auto build = [&] {
        const TCliRun run = Shell(env + project.Build);
        EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    };
    const auto lengths = [&] {
        const TCliRun run = Shell(std::string("./") + project.Program);
        EXPECT_EQ(run.Status, 0) << run.Err;
        return run.Out;
    };
    const auto sizeOf = [&](const char* name) { return std::to_string(fs::file_size(Path(name))); };

    build();
    EXPECT_EQ(lengths(), sizeOf("sounds/out/a_8N.adp") + " " + sizeOf("sounds/out/b_8N.adp") + " " +
                             sizeOf("sounds/bank.bin") + "\n");

    // Nothing changed: not a file is written, the tool is not even run.
    const auto built = Times(project);
    build();
    EXPECT_EQ(Times(project), built);

    // b longer: its outputs, the bank and its indexes change, and so does
    // what includes bank.h; a's outputs and other.c's object stay.
    WriteSound("sounds/b.wav", 2600, 2);
    build();
    const auto after = Times(project);
    for (const char* same : {"sounds/out/a_8N.adp", "sounds/out/a_8N.asm", project.Objects[1]})
        EXPECT_EQ(after.at(same), built.at(same)) << same;
    for (const char* changed :
         {"sounds/out/b_8N.adp", "sounds/out/b_8N.asm", "sounds/bank.bin", "sounds/bank.h", project.Objects[0]})
        EXPECT_NE(after.at(changed), built.at(changed)) << changed;
    EXPECT_EQ(lengths(), sizeOf("sounds/out/a_8N.adp") + " " + sizeOf("sounds/out/b_8N.adp") + " " +
                             sizeOf("sounds/bank.bin") + "\n");
    build();
    EXPECT_EQ(Times(project), after);
#endif
}

INSTANTIATE_TEST_SUITE_P(Projects, BuildSystemsTest, ::testing::ValuesIn(kProjects), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.What; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
});

} // namespace
