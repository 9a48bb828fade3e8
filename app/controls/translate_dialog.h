#pragma once
// Relabels a dialog from the language file: its caption from "IDD<template>_Title" and each
// numbered child widget's text from "IDD<template>_<control id>". The children that the dialog
// template numbers carry their control id in the property "ctrlId" (set in the .ui file); the
// dialog keeps its template number in the property "dialogId". A missing or empty key leaves
// the widget's own text, and no line breaks are made.
class QWidget;

inline constexpr const char* kCtrlIdProperty = "ctrlId";
inline constexpr const char* kDialogIdProperty = "dialogId";

void TranslateDialog(QWidget* dialog, int dialogId);
// The same with the template number the dialog carries (nothing when it carries none).
void TranslateDialog(QWidget* dialog);
