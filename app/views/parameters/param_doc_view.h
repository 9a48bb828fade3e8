#pragma once
// The view of the parameter document window: the parameter tab pane with all parameter pages.
void RegisterParameterDocView();
