/*
 * Passes each change straight to the station, with no range check of its own.
 */
#include "web/StationControls.h"

#include "station/Station.h"

void TDirectControls::SetThreshold(int threshold) { station_.SetGainPosition(threshold); }
void TDirectControls::SetHangDelay(int position) { station_.SetDelay(position); }
void TDirectControls::SetMuted(bool muted) { station_.Core().SetMuted(muted); }
