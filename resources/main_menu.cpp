// Menu 135, the main window's menu bar, and accelerator table 124.
#include "platform/user/input.h"
#include "resources/commands.h"
#include "resources/program_resources.h"

// Builds a fresh menu tree on each call. The part of a text after the tab is just displayed: the
// key itself works through MainAcceleratorTemplate, so a changed shortcut has to be changed in
// both. The double clicks named under Picture are mouse actions and have no entry there. An
// ampersand marks the letter that picks the item in an open menu, which is why Refresh All uses F
// where Refresh already has R.
MenuTemplate MainMenuTemplate()
{
    // The flags describe the state at the start: no slide show is open, so Close, Save, Save As
    // and Play are grayed, as is the loading item, and sorting is off. Code that changes such a
    // state has to update the item through its command id.
    return {
        MenuPopup("&File",
                  {
                      MenuCommand("&Choose Path...\tCtrl+P", kCmdChoosePath),
                      MenuCommand("&Export...\tCtrl+X", kCmdExport),
                      MenuSeparator(),
                      MenuPopup("&Diashow",
                                {
                                    MenuCommand("&New\tCtrl+N", kCmdDiashowNew),
                                    MenuCommand("&Open\tCtrl+O", kCmdDiashowOpen),
                                    MenuCommand("&Close", kCmdDiashowClose, MF_GRAYED),
                                    MenuSeparator(),
                                    MenuCommand("&Save\tCtrl+S", kCmdDiashowSave, MF_GRAYED),
                                    MenuCommand("Save &As", kCmdDiashowSaveAs, MF_GRAYED),
                                    MenuSeparator(),
                                    MenuCommand("&Play\tCtrl+L", kCmdDiashowPlay, MF_GRAYED),
                                }),
                      MenuSeparator(),
                      MenuCommand("&Quit\tCtrl+Q", kCmdQuit),
                  }),
        MenuPopup("&Picture",
                  {
                      MenuCommand("&Show Original\tLeft DblClick", kCmdShowOriginal),
                      MenuCommand("Run &Associated\tRight DblClick", kCmdRunAssociated),
                      MenuCommand("&Copy To Clipboard\tCtrl+C, Ctrl+Ins", kCmdCopyToClipboard),
                      MenuCommand("De&lete\tDel", kCmdDelete),
                      MenuSeparator(),
                      MenuCommand("&Refresh (RecreateThumbnail)\tF5", kCmdRefresh),
                      MenuCommand("Re&fresh All\tF6", kCmdRefreshAll),
                      MenuSeparator(),
                      MenuCommand(kStopLoadingText, kCmdStopLoading, MF_GRAYED),
                  }),
        MenuPopup("&View",
                  {
                      MenuPopup("&Sort",
                                {
                                    MenuCommand("N&one\tCtrl+0", kCmdSortNone, MF_CHECKED),
                                    MenuCommand("&Name\tCtrl+1", kCmdSortName),
                                    MenuCommand("&Date\tCtrl+2", kCmdSortDate),
                                }),
                      MenuCommand("&Thumbnail Size...\tCtrl+I", kCmdThumbnailSize),
                      MenuSeparator(),
                      MenuCommand("&Show Filename\tCtrl+F", kCmdShowFilename),
                      MenuCommand("S&how Streched\tCtrl+R", kCmdShowStreched),
                      MenuSeparator(),
                      MenuCommand("&Full Screen\tF11", kCmdFullScreen),
                  }),
        MenuPopup("&Options",
                  {
                      MenuCommand("&Always On Top\tCtrl+T", kCmdAlwaysOnTop),
                      MenuCommand("&Path Dialog After Start\tCtrl+D", kCmdPathDialogAfterStart),
                  }),
        MenuPopup("&Help",
                  {
                      MenuCommand("&Contents\tF1", kCmdHelp),
                      MenuSeparator(),
                      MenuCommand("About...", kCmdAbout),
                  }),
    };
}

// Pairs keys with the command ids of the menu, so one handler serves both. Copy has two entries,
// Ctrl+C and Ctrl+Ins. Ctrl+A opens the about box although its menu text shows no key, and
// Shift+Tab sends a command that has no menu item.
AcceleratorTemplate MainAcceleratorTemplate()
{
    // FVIRTKEY makes the key a virtual-key code. For letters and digits this equals the uppercase
    // ASCII code, so letters must be written in uppercase: 'P' is 0x50, but 'p' would be 0x70,
    // which is VK_F1.
    constexpr BYTE kCtrl = FVIRTKEY | FCONTROL;
    // Modifiers have to match exactly in a Win32 accelerator table, so an entry without FCONTROL
    // does not answer while Ctrl is held.
    constexpr BYTE kPlain = FVIRTKEY;
    // Each combination of flags and key occurs once, so the order of entries does not matter; keep
    // it so when adding one.
    return {
        {kCtrl, 'P', kCmdChoosePath},
        {kCtrl, 'X', kCmdExport},
        {kCtrl, 'N', kCmdDiashowNew},
        {kCtrl, 'O', kCmdDiashowOpen},
        {kCtrl, 'S', kCmdDiashowSave},
        {kCtrl, 'L', kCmdDiashowPlay},
        {kCtrl, 'Q', kCmdQuit},
        {kCtrl, 'C', kCmdCopyToClipboard},
        {kCtrl, VK_INSERT, kCmdCopyToClipboard},
        {kPlain, VK_DELETE, kCmdDelete},
        {kPlain, VK_F5, kCmdRefresh},
        {kPlain, VK_F6, kCmdRefreshAll},
        {kPlain, VK_F11, kCmdFullScreen},
        {kCtrl, '0', kCmdSortNone},
        {kCtrl, '1', kCmdSortName},
        {kCtrl, '2', kCmdSortDate},
        {kCtrl, 'T', kCmdAlwaysOnTop},
        {kCtrl, 'F', kCmdShowFilename},
        {kCtrl, 'D', kCmdPathDialogAfterStart},
        {kCtrl, 'R', kCmdShowStreched},
        {kCtrl, 'I', kCmdThumbnailSize},
        {kPlain, VK_F1, kCmdHelp},
        {kCtrl, 'A', kCmdAbout},
        {FVIRTKEY | FSHIFT, VK_TAB, kCmdPreviousItem},
    };
}
