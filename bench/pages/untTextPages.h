#pragma once
// The text printing pages of TravonTst.

void RegisterTextPages();
