// The shipped Linux shared object, loaded the way hosts load it: by path at
// run time, every function resolved by name. Only rows that reach no
// service and never the tray channels are called here.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/expectations.h"
#include "tests/support/text_checks.h"

namespace redivu {
namespace {

using expect::Kind;

constexpr const char *kAllNames[] = {
    "cdetail", "cea", "cead", "ceadouble", "ceb", "cebdouble", "cnea", "cnead", "cneadouble",
    "cneb", "cnebdouble", "cnsa", "cnsad", "cnsadouble", "cnsb", "cnsbdouble", "csa", "csad",
    "csadouble", "csb", "csbdouble", "ctitre", "stddetail", "stdea", "stdead", "stdeadouble",
    "stdeb", "stdebdouble", "stdnea", "stdnead", "stdneadouble", "stdneb", "stdnebdouble",
    "stdnsa", "stdnsad", "stdnsadouble", "stdnsb", "stdnsbdouble", "stdsa", "stdsad",
    "stdsadouble", "stdsb", "stdsbdouble", "stdtitre",
};

class LoadedLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { handle = dlopen(REDIVU_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL); }
    static void TearDownTestSuite() {
        if (handle != nullptr) dlclose(handle);
    }
    void SetUp() override { ASSERT_NE(handle, nullptr) << dlerror(); }

    template <typename Function>
    static Function *find(const char *name) {
        return reinterpret_cast<Function *>(dlsym(handle, name));
    }

    static void *handle;
};
void *LoadedLibrary::handle = nullptr;

TEST_F(LoadedLibrary, ResolvesAllFortyFourNames) {
    for (const char *name : kAllNames) EXPECT_NE(dlsym(handle, name), nullptr) << name;
}

TEST_F(LoadedLibrary, NamesAndTexts) {
    using Name = const char *(std::int32_t);
    const struct {
        Kind kind;
        const char *constant;
        const char *copy;
    } forms[] = {
        {Kind::analog_input, "stdnead", "cnead"}, {Kind::analog_output, "stdnsad", "cnsad"},
        {Kind::binary_input, "stdneb", "cneb"},   {Kind::binary_output, "stdnsb", "cnsb"},
    };
    for (const auto &name : expect::kNames) {
        for (const auto &form : forms) {
            if (form.kind != name.kind) continue;
            const char *constant = find<Name>(form.constant)(name.channel);
            const char *copy = find<Name>(form.copy)(name.channel);
            EXPECT_TRUE(check::is_text(constant, name.bytes, name.count)) << form.constant << "(" << name.channel << ")";
            EXPECT_TRUE(check::is_text(copy, name.bytes, name.count)) << form.copy << "(" << name.channel << ")";
            EXPECT_NE(copy, constant) << form.copy;
        }
    }
    using Text = const char *();
    EXPECT_TRUE(check::is_text(find<Text>("stddetail")(), expect::kDetail.bytes, expect::kDetail.count));
    EXPECT_TRUE(check::is_text(find<Text>("cdetail")(), expect::kDetail.bytes, expect::kDetail.count));
    EXPECT_TRUE(check::is_text(find<Text>("stdtitre")(), expect::kTitle.bytes, expect::kTitle.count));
    EXPECT_TRUE(check::is_text(find<Text>("ctitre")(), expect::kTitle.bytes, expect::kTitle.count));
}

TEST_F(LoadedLibrary, FixedValues) {
    for (const auto &row : expect::kAnalogInputDefaults) {
        EXPECT_EQ(find<double(std::int32_t)>("stdead")(row.channel), row.value) << row.channel;
        EXPECT_EQ(find<double(std::int32_t)>("cead")(row.channel), row.value) << row.channel;
        EXPECT_EQ(find<std::int32_t(std::int32_t)>("stdea")(row.channel), row.rounded) << row.channel;
        EXPECT_EQ(find<double(double)>("ceadouble")(row.channel), row.value) << row.channel;
    }
    for (const auto &row : expect::kBinaryInputDefaults) {
        EXPECT_EQ(find<std::int32_t(std::int32_t)>("ceb")(row.channel), row.value) << row.channel;
    }
    for (const auto &row : expect::kAnalogOutputs) {
        if (row.channel == 0) continue;
        EXPECT_EQ(find<double(std::int32_t, double)>("stdsad")(row.channel, row.value), row.result) << row.channel;
        EXPECT_EQ(find<double(double, double)>("csadouble")(row.channel, row.value), row.result) << row.channel;
    }
    for (const auto &row : expect::kBinaryOutputs) {
        if (row.channel == 0) continue;
        EXPECT_EQ(find<std::int32_t(std::int32_t, std::int32_t)>("csb")(row.channel, row.value), row.result);
    }
}

}  // namespace
}  // namespace redivu
