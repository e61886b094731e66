// Handlers of the main window that start the connection and the device operations.

#include "ui/MainForm.h"

namespace olmar {

void TForm1::Button12Click() {}
void TForm1::Button14Click() {}
void TForm1::Timer1Timer() {}
bool TForm1::FormClose() { return true; }
void TForm1::Button1Click() {}
void TForm1::Button2Click() {}
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
void TForm1::Button5Click() {}
void TForm1::Button6Click() {}
void TForm1::Button7Click() {}
void TForm1::Button8Click() {}
void TForm1::Button9Click() {}
void TForm1::Button10Click() {}
void TForm1::Button11Click() {}
void TForm1::Button15Click() {}
void TForm1::Button16Click() {}
void TForm1::Button19Click() {}
void TForm1::ButtonDefValsClick() {}
void TForm1::ButtonSaveParamsClick() {}

} // namespace olmar
