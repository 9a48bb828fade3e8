#pragma once
// The selected-parameters view as tab 1 of the bottom status pane.
void RegisterSelectParaTabView();
