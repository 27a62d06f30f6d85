#pragma once

// Where an item's caption stands beside its picture (selectors, pickers and
// the keys of a button panel).
enum class TItemLayout { ilCaptionLeft, ilCaptionRight, ilCaptionTop, ilCaptionBottom };
using enum TItemLayout;
