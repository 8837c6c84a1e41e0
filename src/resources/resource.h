// Every resource and command id of Orvel. Used by the resource script and the C++ code.
#pragma once

// ---- Resources ----------------------------------------------------------------------
#define IDD_ABOUT              103   // About dialog, also the start-up splash
#define IDS_APP_TITLE          103   // "Orvel"
#define IDS_CLASS_NAME         109   // "Orvel"
#define IDR_MAIN_MENU          109
#define IDR_ACCELERATORS       109
#define IDI_SMALL              108   // named by the window class; no such icon exists
#define IDR_CONTEXT_MENU       132
#define IDD_SETTINGS           133
#define IDD_NEW_SIZE           134
#define IDD_FILL               135
#define IDI_ORVEL              142   // main window icon
#define IDI_ABOUT              143   // icon of the About dialog
#define IDB_TOOLBAR            149   // 192 x 16, twelve 16 x 16 images
#define IDB_TOOLBAR_150        150   // 288 x 24, the same twelve pictures drawn at 24 x 24
#define IDB_TOOLBAR_200        151   // 384 x 32, the same twelve pictures drawn at 32 x 32

#define IDD_INSERT_BYTES       231   // Edit > "Insert bytes..."

// ---- Controls -------------------------------------------------------------------------
#define IDC_STATUS_BAR         110
#define IDC_TOOLBAR            139

// Settings dialog
#define IDC_NEW_FONT           1005
#define IDC_FONT_TEXT          1006
#define IDC_BACK_NORMAL        1007
#define IDC_TEXT_NORMAL        1008
#define IDC_SAMPLE_NORMAL      1009
#define IDC_BACK_SELECTED      1010
#define IDC_TEXT_SELECTED      1011
#define IDC_SAMPLE_SELECTED    1012
#define IDC_HEX_COLUMNS        1017
#define IDC_ASCII_TEXT_NORMAL  1019
#define IDC_ASCII_SAMPLE_NORMAL 1020
#define IDC_ASCII_TEXT_SELECTED 1021
#define IDC_ASCII_SAMPLE_SELECTED 1022
#define IDC_ASCII_BACK_NORMAL  1023
#define IDC_ASCII_BACK_SELECTED 1024
#define IDC_DEC_COLUMNS        1027
#define IDC_BIN_COLUMNS        1028

// Fill selection dialog
#define IDC_FILL_XOR           3
#define IDC_FILL_OR            4
#define IDC_FILL_AND           5
#define IDC_FILL_AA            1000
#define IDC_FILL_55            1001
#define IDC_FILL_00            1002
#define IDC_FILL_FF            1003
#define IDC_FILL_VALUE         1004
#define IDC_SWAP_BYTES         1005
#define IDC_SWAP_NIBBLES       1006

// New file size dialog
#define IDC_NEW_SIZE           1018

// Find, Replace and Go to dialogs
#define IDD_FIND               200
#define IDD_REPLACE            201
#define IDD_GOTO               202
#define IDC_FIND_WHAT          2000
#define IDC_REPLACE_WITH       2001
#define IDC_KIND_HEX           2002
#define IDC_KIND_TEXT          2003
#define IDC_MATCH_CASE         2004
#define IDC_DIR_UP             2005
#define IDC_DIR_DOWN           2006
#define IDC_FIND_COUNT         2007
#define IDC_REPLACE_ONE        2008
#define IDC_REPLACE_ALL        2009
#define IDC_GOTO_ADDRESS       2010

// Checksums dialog (Tools > Checksums...)
#define IDD_CHECKSUMS          220
#define IDC_CHECKSUM_RANGE     2300
#define IDC_CHECKSUM_LENGTH    2301
#define IDC_CHECKSUM_PROGRESS  2302
#define IDC_CHECKSUM_CANCEL    2303
#define IDC_CHECKSUM_COPY      2304
#define IDC_CHECKSUM_FIRST     2310   // one read-only field per algorithm, 2310 to 2318

// Insert bytes dialog
#define IDC_INSERT_COUNT       2410
#define IDC_INSERT_VALUE       2411

// ---- Commands -------------------------------------------------------------------------
#define IDM_ABOUT              104
#define IDM_EXIT               105
#define IDM_OPEN               32771
#define IDM_SAVE               32772
#define IDM_NEW                32773
#define IDM_SAVE_AS            32774
#define IDM_UNDO               32775
#define IDM_SELECT_ALL_MENU    32778   // "Select All" of the Edit menu: select all in the grid
#define IDM_SETTINGS           32780
#define IDM_HEX_MODE           32781
#define IDM_DEC_MODE           32782
#define IDM_BIN_MODE           32783
#define IDM_TOOLBAR            32785
#define IDM_SET_BUF            32788
#define IDM_FILL_SELECTION     32789
#define IDM_RECENT_NULL        32790   // placeholder item of the "Recent files" popup
#define IDM_ASCII_VIEW         32791
#define IDM_BITMAP             32792
#define IDM_RELOAD             32794
#define IDM_SWAP_BYTES         32795
#define IDM_SWAP_NIBBLES       32796
#define IDM_TOGGLE_BOOKMARK    32797
#define IDM_NEXT_BOOKMARK      32798
#define IDM_PRIOR_BOOKMARK     32799
#define IDM_CLEAR_ROW_BOOKMARKS 32800
#define IDM_CLEAR_ALL_BOOKMARKS 32801
#define IDM_GOTO_PREVIOUS      32802
#define IDM_PASTE              32803
#define IDM_SELECT_ALL         32804   // grid window: Select all
#define IDM_OPEN_BIN           32804   // main window: "Open bin file..."
#define IDM_COPY               32805
#define IDM_CUT                32806
// Checksums
#define IDM_CHECKSUMS          32840
#define IDM_RECENT_FIRST       0x4000  // recent entries 0x4000 + i
#define IDM_RECENT_LAST        0x400F
// Find, Replace and Go to
#define IDM_FIND               32820
#define IDM_FIND_NEXT          32821
#define IDM_FIND_PREVIOUS      32822
#define IDM_REPLACE            32823
#define IDM_GOTO               32824

// ---- Insert and delete ------------------------------------------------------------------
#define IDM_INSERT_MODE        32860   // Edit > "Insert mode\tIns", checked while it is on
#define IDM_DELETE             32861   // Edit > "Delete\tDel"
#define IDM_INSERT_BYTES       32862   // Edit > "Insert bytes..."

// ---- Undo and redo (32810-32814; Undo itself is 32775 above) ----------------------------
#define IDM_REDO               32810

// ---- Data inspector ---------------------------------------------------------------------
#define IDM_INSPECTOR          32830   // View > "Data inspector\tCtrl+I"
#define IDC_INSPECTOR_LITTLE   2200    // the byte-order switches
#define IDC_INSPECTOR_BIG      2201
#define IDC_INSPECTOR_COPY     2202    // "Copy all"
#define IDC_INSPECTOR_EDIT     2203    // the value editor
// ---- Comparison with another file ---------------------------------------------------------
#define IDM_COMPARE_WITH       32850   // File > "Compare with..."
#define IDM_NEXT_DIFFERENCE    32851   // Edit > "Next difference\tF6"
#define IDM_PREVIOUS_DIFFERENCE 32852  // Edit > "Previous difference\tShift+F6"
#define IDM_COPY_DIFFERENCES   32853   // Edit > "Copy differences"
#define IDM_CLOSE_COMPARISON   32854   // Edit > "Close comparison"
#define IDD_COMPARE_OFFSET     230
// ---- Copy as, paste from -------------------------------------------------------------------
#define IDM_COPY_AS_C          32940   // Edit > Copy as > "C array"
#define IDM_COPY_AS_PYTHON     32941   // Edit > Copy as > "Python bytes"
#define IDM_COPY_AS_BASE64     32942   // Edit > Copy as > "Base64"
#define IDM_COPY_AS_HEX_DUMP   32943   // Edit > Copy as > "Hex dump (xxd)"
#define IDM_PASTE_FROM_BASE64  32944   // Edit > Paste from > "Base64"
#define IDM_PASTE_FROM_HEX_DUMP 32945  // Edit > Paste from > "Hex dump or hex"
// ---- Statistics -----------------------------------------------------------------------------
#define IDM_STATISTICS         32946   // Tools > "Statistics..."
#define IDD_STATISTICS         320
#define IDC_STAT_RANGE         3200
#define IDC_STAT_PICTURE       3201    // the histogram, drawn by the dialog
#define IDC_STAT_TEXT          3202    // entropy, most and least common, every count
#define IDC_STAT_PROGRESS      3203
#define IDC_STAT_CANCEL        3204
#define IDC_STAT_COPY          3205
// ---- Strings --------------------------------------------------------------------------------
#define IDM_STRINGS            32947   // Tools > "Strings..."
#define IDD_STRINGS            321
#define IDC_STR_MIN            3210    // the least number of characters
#define IDC_STR_ENCODING       3211    // ASCII, UTF-8, UTF-16LE
#define IDC_STR_SELECTION      3212    // "Selection only"
#define IDC_STR_SCAN           3213    // "Find"
#define IDC_STR_LIST           3214    // offset, length, encoding, text
#define IDC_STR_PROGRESS       3215
#define IDC_STR_CANCEL         3216
#define IDC_STR_STATUS         3217
#define IDC_STR_COPY           3218
#define IDC_STR_EXPORT         3219
#define IDC_COMPARE_OFFSET     2400

// ---- Tabs: several documents in one window ---------------------------------------------------
#define IDM_CLOSE_TAB          32900   // File > "Close\tCtrl+W" (also Ctrl+F4)
#define IDM_NEXT_TAB           32901   // Ctrl+Tab: the document used before, held Ctrl walks on
#define IDM_PREVIOUS_TAB       32902   // Ctrl+Shift+Tab: the same walk backwards
#define IDM_TAB_FIRST          32903   // Ctrl+1 .. Ctrl+9 (32903-32911): that tab, 9 the last
#define IDM_TAB_LAST           32911
#define IDC_TAB_STRIP          300     // the tab strip above the grid
// ---- Structure pane (commands 32920-32939, controls 310-319) -----------------------------
#define IDM_STRUCTURE_OPEN       32920   // Tools > Structure > "Open description..."
#define IDM_STRUCTURE_CLOSE      32921   // Tools > Structure > "Close description"
#define IDM_STRUCTURE_VIEW       32922   // View > "Structure", checked while shown
#define IDM_STRUCTURE_COPY_VALUE 32923   // Tools > Structure > "Copy value"
#define IDM_STRUCTURE_COPY_PATH  32924   // Tools > Structure > "Copy path"
#define IDM_STRUCTURE_EXPORT     32925   // Tools > Structure > "Export as JSON..."
#define IDM_STRUCTURE_RECENT_NULL 32926  // placeholder of "Recent descriptions"
#define IDM_STRUCTURE_APPLY_NULL 32927   // placeholder of "Apply"
#define IDM_STRUCTURE_RECENT_FIRST 32928 // recent descriptions 32928 + i, i < 6
#define IDM_STRUCTURE_RECENT_LAST 32933
#define IDM_STRUCTURE_APPLY_FIRST 32934  // descriptions for the document's extension 32934 + i
#define IDM_STRUCTURE_APPLY_LAST 32939
#define IDC_STRUCTURE_TREE       310
#define IDC_STRUCTURE_HEADER     311
#define IDC_STRUCTURE_EDIT       312
// ---- Overview strip ------------------------------------------------------------------------
#define IDM_OVERVIEW           32950   // View > "Overview", checked while the strip is shown
// ---- Text pane encodings (View > Text encoding; one radio-checked) -------------------------
#define IDM_TEXT_ASCII         32951   // "ASCII", the default
#define IDM_TEXT_WINDOWS1252   32952
#define IDM_TEXT_OEM437        32953
#define IDM_TEXT_UTF8          32954
#define IDM_TEXT_UTF16LE       32955
#define IDM_TEXT_UTF16BE       32956
#define IDM_TEXT_EBCDIC037     32957
#define IDM_TEXT_OTHER         32958   // "Other code page..."
#define IDD_CODE_PAGE          322
#define IDC_CODE_PAGE          3220
