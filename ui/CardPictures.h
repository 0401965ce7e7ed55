#pragma once

#include "ui/BuiltInPictures.h"

// The start window's emblem and button pictures (ui/icons/card_*.png) by name: "emblem",
// "person", "results", "start".
extern const BuiltInPictures::Table CardPictures;
