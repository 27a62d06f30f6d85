#pragma once

// Classic frame and edge drawing on a canvas: 3-D edges around a rectangle
// (raised and sunken, outer and inner rings, soft variants) and the frame
// controls of buttons (push buttons, check boxes, radio buttons) in the
// classic look, drawn pixel by pixel so that every run gives the same image.
//
// Edge colours of one ring (top-left / bottom-right):
//   raised outer  cl3DLight      / cl3DDkShadow   (soft: clBtnHighlight / cl3DDkShadow)
//   raised inner  clBtnHighlight / clBtnShadow    (soft: cl3DLight / clBtnShadow)
//   sunken outer  clBtnShadow    / clBtnHighlight
//   sunken inner  cl3DDkShadow   / cl3DLight
// The outer ring lies on the rectangle's edge, the inner ring one pixel in.

#include "types.h"

class TCanvas;

inline constexpr unsigned BDR_RAISEDOUTER = 0x1;
inline constexpr unsigned BDR_SUNKENOUTER = 0x2;
inline constexpr unsigned BDR_RAISEDINNER = 0x4;
inline constexpr unsigned BDR_SUNKENINNER = 0x8;
inline constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;

inline constexpr unsigned BF_LEFT = 0x1;
inline constexpr unsigned BF_TOP = 0x2;
inline constexpr unsigned BF_RIGHT = 0x4;
inline constexpr unsigned BF_BOTTOM = 0x8;
inline constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr unsigned BF_MIDDLE = 0x800;
inline constexpr unsigned BF_SOFT = 0x1000;

inline constexpr unsigned DFC_BUTTON = 4;
inline constexpr unsigned DFC_SCROLL = 3;
inline constexpr unsigned DFCS_BUTTONCHECK = 0x0;
inline constexpr unsigned DFCS_BUTTONRADIO = 0x4;
inline constexpr unsigned DFCS_BUTTON3STATE = 0x8;
inline constexpr unsigned DFCS_BUTTONPUSH = 0x10;
inline constexpr unsigned DFCS_SCROLLUP = 0x0;
inline constexpr unsigned DFCS_SCROLLDOWN = 0x1;
inline constexpr unsigned DFCS_SCROLLCOMBOBOX = 0x5;
inline constexpr unsigned DFCS_INACTIVE = 0x100;
inline constexpr unsigned DFCS_PUSHED = 0x200;
inline constexpr unsigned DFCS_CHECKED = 0x400;
inline constexpr unsigned DFCS_HOT = 0x1000;
inline constexpr unsigned DFCS_FLAT = 0x4000;

// Draws the rings asked by `edge` on the sides asked by `flags`; BF_MIDDLE
// fills the inside with clBtnFace. Returns the rectangle inside the rings.
TRect DrawEdge(TCanvas &canvas, const TRect &r, unsigned edge, unsigned flags);

// Draws a frame control of kind DFC_BUTTON (push, check, 3-state, radio) or
// DFC_SCROLL (up, down, combo arrow) in r. Check and radio boxes are drawn as
// 13-pixel boxes centred in r (smaller when r is smaller).
void DrawFrameControl(TCanvas &canvas, const TRect &r, unsigned kind, unsigned state);
