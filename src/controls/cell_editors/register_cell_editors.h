#pragma once

// Hands the table control the factory of its special cell editors. Every
// program that shows grids calls this once before its first grid edits a
// cell (the shell at start, each test and benchmark program in its main).
void RegisterGridCellEditors();
