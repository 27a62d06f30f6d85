#pragma once

// Registering this system's accessible objects for trees (the tree's and its
// focused node's) with the trees' provider registry; the program does so at
// start. No other declaration here, so that any layer may include it.

void RegisterTreeAccessibleProviders();
void UnRegisterTreeAccessibleProviders();
