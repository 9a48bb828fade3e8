#pragma once
// The view of the parameter document window: the editing view, until the parameter tab pane
// hosts it with the other parameter pages.
void RegisterParameterDocView();
