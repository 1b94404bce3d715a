/* Resource ids of ZarnWebServer.exe. Plain macros only: windres reads this file as well as the
   C++ compiler. */
#ifndef ZARN_APP_RESOURCE_H
#define ZARN_APP_RESOURCE_H

/* The menu is found by name; LoadMenuA matches it without regard to case. */
#define ZARN_MENU_NAME "ZARNWEBSERVER"

/* The program's icon: its first icon resource, so the one the shell shows for the file. */
#define IDI_ZARNWEBSERVER 1

/* Menu commands, as they arrive in the low word of WM_COMMAND's wParam. */
#define ID_FILE_START 1000
#define ID_FILE_STOP 1001
#define ID_FILE_OPEN_BROWSER 1002
#define ID_FILE_CLEAR 2001
#define ID_FILE_EXIT 2002
#define ID_TOOL_SERVER_SETTING 2003
#define ID_TOOL_ADDRESSES 2004
#define ID_VIEW_TRANSFERS 2005
#define ID_VIEW_TRAY 2006
#define ID_HELP_VERSION 3000

/* The transfers view's Disconnect: its right-click menu's command, for the selected row. */
#define ID_TRANSFER_DISCONNECT 2101

#endif
