// A whole load of one definition and one data file, once as a plain load and once as a
// syntax check ("checkall"), whose first syntax error ends the load by design.
#include "fuzz_support.h"

using namespace quelmar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const auto input = fuzz::SplitInput(bytes, size);
    fuzz::DataSetFolder::Get().Write(input.Definition, input.Data);
    for (bool check : {false, true}) {
        fuzz::QuietUI ui;
        AppContext ctx(ui);
        fuzz::Prepare(ctx, check);
        fuzz::Load(ctx);
    }
    return 0;
}
