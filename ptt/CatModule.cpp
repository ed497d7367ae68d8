// The entry point of the CAT module: the program finds it with dlsym after
// loading the module, so it has C linkage and one plain signature.
#include "ptt/CatModule.h"

#include <hamlib/rig.h>

#include <mutex>

#include "ptt/CatLink.h"
#include "ptt/CatOutput.h"

extern "C" TKeyingOutput* TalmoMakeCatOutput(int model, const char* port, int rate) {
  return new TCatOutput(model, port, rate);
}

namespace {
struct TListing {
  TAddCatRig Add;
  void* Context;
};

int AddRig(const struct rig_caps* caps, rig_ptr_t data) {
  const auto* listing = static_cast<const TListing*>(data);
  listing->Add(listing->Context, int(caps->rig_model), caps->mfg_name ? caps->mfg_name : "",
               caps->model_name ? caps->model_name : "");
  return 1;  // on to the next
}
}  // namespace

extern "C" void TalmoListCatRigs(TAddCatRig add, void* context) {
  std::lock_guard lock(HamlibLock());
  rig_set_debug(RIG_DEBUG_NONE);  // Hamlib talks on stderr otherwise
  rig_load_all_backends();
  TListing listing{add, context};
  rig_list_foreach(&AddRig, &listing);
}
