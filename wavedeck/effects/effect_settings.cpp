/*
 * Holds the running copy's remembered effect settings.
 */
#include "wavedeck/effects/effect_settings.h"

#include "wavedeck/per_copy.h"

namespace wavedeck {

EffectSettings& RememberedEffects() { return perCopy<EffectSettings>(); }

}  // namespace wavedeck
