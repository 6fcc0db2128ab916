// The three interface language tables, row for row. Row numbers are the
// interface's text identifiers; all three tables have the same rows.
#include "i18n/language_table_data.h"

namespace varkel {

namespace {

// English.
constexpr std::string_view kEnglish[kLanguageRows] = {
    "英文",  // 0
    "ENGLISH",  // 1
    "",  // 2
    "Arial",  // 3
    "Arial",  // 4
    "Configuration",  // 5
    "Exit",  // 6
    "Assign Macro",  // 7
    "Multimedia",  // 8
    "DPI switch",  // 9
    "Report rate",  // 10
    "Basic commands",  // 11
    "Windows",  // 12
    "Left Click",  // 13
    "Right Click",  // 14
    "Middle Click",  // 15
    "Double Click",  // 16
    "Keyboard keys",  // 17
    "Mouse click",  // 18
    "Single Key",  // 19
    "Browser backward",  // 20
    "Browser forward",  // 21
    "Open player",  // 22
    "Pre Track",  // 23
    "Next Track",  // 24
    "Play / pause",  // 25
    "Stop",  // 26
    "Mute",  // 27
    "Volume +",  // 28
    "Volume -",  // 29
    "DPI cycle",  // 30
    "DPI up",  // 31
    "DPI down",  // 32
    "Report rate cycle",  // 33
    "Report rate +",  // 34
    "Report rate -",  // 35
    "Copy",  // 36
    "Cut",  // 37
    "New",  // 38
    "Open",  // 39
    "Paste",  // 40
    "Print",  // 41
    "Redo",  // 42
    "Save",  // 43
    "Select All",  // 44
    "Undo",  // 45
    "My computer",  // 46
    "www Home",  // 47
    "Close windows",  // 48
    "Find",  // 49
    "Maximized",  // 50
    "Minimized",  // 51
    "Show Desktop",  // 52
    "Run",  // 53
    "Macro manager",  // 54
    "Select a macro",  // 55
    "SHIFT",  // 56
    "Tilt wheel Left click",  // 57
    "Tilt wheel Right click",  // 58
    "Scroll up",  // 59
    "Scroll down",  // 60
    "Fire button",  // 61
    "Windows key",  // 62
    "Calculator",  // 63
    "Email",  // 64
    "www Favorites",  // 65
    "www Forward",  // 66
    "www Back",  // 67
    "www Stop",  // 68
    "www Refresh",  // 69
    "www Search",  // 70
    "Open Driver",  // 71
    "Profile",  // 72
    "Profile cycle",  // 73
    "Profile up",  // 74
    "Profile down",  // 75
    "Launch Program",  // 76
    "Button off",  // 77
    "ENGLISH",  // 78
    "Version",  // 79
    "OK",  // 80
    "APPLY",  // 81
    "CANCEL",  // 82
    "SAVE",  // 83
    "RESET",  // 84
    "Test Repeat Delay Speed",  // 85
    "PROFILE",  // 86
    "Performance",  // 87
    "Backlight",  // 88
    "Assignment",  // 89
    "Default",  // 90
    "BUTTON ASSIGNMENT",  // 91
    "MACRO MANAGER",  // 92
    "POLLING RATE",  // 93
    "N Key Rollover",  // 94
    "Repeat Delay",  // 95
    "6 key",  // 96
    "30 key",  // 97
    "slow",  // 98
    "fast",  // 99
    "Repeat Speed",  // 100
    "Assign a string",  // 101
    "BREATHING",  // 102
    "FLUID",  // 103
    "MARQEE",  // 104
    "BLINK",  // 105
    "REACT",  // 106
    "DPI",  // 107
    "RIPPLE",  // 108
    "Basic Color",  // 109
    "Backlight Effect",  // 110
    "Brightness",  // 111
    "dim",  // 112
    "bright",  // 113
    "Speed",  // 114
    "Preview",  // 115
    "Key Setting",  // 116
    "ON",  // 117
    "OFF",  // 118
    "G Mode function",  // 119
    "Disable Alt + Tab",  // 120
    "Disable Alt + F4",  // 121
    "Disable Shift + Tab",  // 122
    "Disable Windows Key, Menu",  // 123
    "Exchange keys(P1 ~ P4 & F1 ~ F4)",  // 124
    "Light trails",  // 125
    "Ripple",  // 126
    "All light",  // 127
    "Breathe",  // 128
    "Colorful cycle",  // 129
    "Wave",  // 130
    "Cross",  // 131
    "Two-color backlight",  // 132
    "Customize",  // 133
    "Streamer",  // 134
    "Radar",  // 135
    "Warning!",  // 136
    "Reset current profile to factory settings",  // 137
    "Are you sure you want to reset the current profile to the factory settings?",  // 138
    "We recommend saving before resetting your profile!",  // 139
    "Before you start recording, please select the macro!",  // 140
    "Sure to delete the selected macro?",  // 141
    "Start Record before",  // 142
    "Start Record after",  // 143
    "Insert Delay",  // 144
    "Insert Mouse Event",  // 145
    "Edit Delay",  // 146
    "Delete",  // 147
    "Left",  // 148
    "Right",  // 149
    "Middle",  // 150
    "Forward",  // 151
    "Backward",  // 152
    "Down",  // 153
    "Up",  // 154
    "Click",  // 155
    "New",  // 156
    "Delete",  // 157
    "Assign Macro",  // 158
    "Key Combination",  // 159
    "Record delay",  // 160
    "Without delay",  // 161
    "Delay",  // 162
    "Repeat",  // 163
    "Repeat until key press",  // 164
    "Repeat until key release",  // 165
    "IN",  // 166
    "OUT",  // 167
    "AREA",  // 168
    "Enter or select program",  // 169
    "Please enter the string",  // 170
    "Button",  // 171
    "Speed",  // 172
    "Frequency",  // 173
    "Speed (values range from 1 to 255. The smaller the value, the faster)",  // 174
    "Number (value range 0 to 255, 0: End the key is released)",  // 175
    "Exchange keys (WASD & arrow keys)",  // 176
    "(Single Key)",  // 177
    "This feature requires the software to be properly set up with the correct implementation!",  // 178
    "DPI set",  // 179
    "LB Click",  // 180
    "RB Click",  // 181
    "MB Click",  // 182
    // Tooltips of icon-only controls and the tray's states.
    "New profile",  // 183
    "Edit profile",  // 184
    "Reset profile",  // 185
    "Load a profile from a file",  // 186
    "Save the profile to a file",  // 187
    "Help",  // 188
    "Minimise",  // 189
    "Close",  // 190
    "No keyboard connected",  // 191
    "Keyboard connected, firmware",  // 192
    "Keyboard found but cannot be opened",  // 193
    "Install the udev rule 70-varkel.rules, then plug the keyboard in again",  // 194
    "%1 could not be written: %2",  // 195
    "The change is kept and written again with the next save.",  // 196
    "Choose another folder and save again.",  // 197
    "%1 is not a profile file: %2",  // 198
    "The profile was not changed.",  // 199
    "it has %1 bytes, a profile file has %2",  // 200
    "its checksum does not match: the file is damaged",  // 201
    "it is not a plain file",  // 202
    "No web browser could open %1",  // 203
    "Set a default web browser for the desktop, then try again.",  // 204
    "%1 is not a web address",  // 205
    "Set WWW in config.ini to an http or https address.",  // 206
    // Rows 207 to 209 are kept for texts not written yet.
    "",  // 207
    "",  // 208
    "",  // 209
    // The shortcut dialog's no-modifier switch; the units of the repeat captions.
    "None",  // 210
    "Sec.",  // 211
    "T/S.",  // 212
    "",  // 213
    "",  // 214
    "",  // 215
    "",  // 216
    "",  // 217
    "",  // 218
    "",  // 219
    // The profile dialog, the text dialog's warning, the repeated-key dialog.
    "Create profile",  // 220
    "Edit profile",  // 221
    "Profile name",  // 222
    "Game program",  // 223
    "Name the profile (up to 20 characters) and, if you like, the game program it belongs to.",  // 224
    "No file has this path. Press OK again to keep it anyway.",  // 225
    "Key",  // 226
    "Click the box, then press the key to repeat",  // 227
    "Times",  // 228
    "How many times the key is pressed, 0 to 255 (0: until the key is released)",  // 229
    // The game profiles: the tray entry and the profile dialog's hint.
    "Switch profiles for games",  // 230
    "This is not an executable file: the game will not be watched.",  // 231
    "No file has this path: the game will not be watched.",  // 232
    "This is a folder, not a program: the game will not be watched.",  // 233
    "This file may not be run (it lacks the execute permission): the game will not be watched.",  // 234
    "This is not a full path (a full path begins with /): the game will not be watched.",  // 235
    "Varkel keyboard profile (*.pro)",  // 236
    "Programs",  // 237
    "All files",  // 238
    "Choose a program file",  // 239
    "Start or stop recording",  // 240
    "Start recording",  // 241
    "Stop recording",  // 242
    "Record delays on or off",  // 243
    "Permission denied",  // 244
    "Read-only file system",  // 245
    "No space left on device",  // 246
    "No such file or directory",  // 247
    "Is a directory",  // 248
    "Not a directory",  // 249
    "File exists",  // 250
    "Disk quota exceeded",  // 251
    "Input/output error",  // 252
    "Operation not permitted",  // 253
    "File name too long",  // 254
    "Minimise (not offered by this desktop)",  // 255
};

// Simplified Chinese.
constexpr std::string_view kSimplifiedChinese[kLanguageRows] = {
    "簡體中文",  // 0
    "中文(简体)",  // 1
    "",  // 2
    "宋体",  // 3
    "SimSun",  // 4
    "设置",  // 5
    "退出",  // 6
    "指定宏",  // 7
    "多媒体",  // 8
    "DPI切换",  // 9
    "回报率",  // 10
    "文字编辑",  // 11
    "窗口",  // 12
    "左键单击",  // 13
    "右键单击",  // 14
    "中键单击",  // 15
    "双击",  // 16
    "键盘按键",  // 17
    "鼠标点击",  // 18
    "单键",  // 19
    "浏览器后退",  // 20
    "浏览器前进",  // 21
    "打开播放器",  // 22
    "上一曲",  // 23
    "下一曲",  // 24
    "播放 / 暂停",  // 25
    "停止",  // 26
    "静音",  // 27
    "音量 +",  // 28
    "音量 -",  // 29
    "DPI循环",  // 30
    "DPI加",  // 31
    "DPI减",  // 32
    "回报率循环",  // 33
    "回报率 +",  // 34
    "回报率 -",  // 35
    "复制",  // 36
    "剪切",  // 37
    "新建",  // 38
    "打开",  // 39
    "粘贴",  // 40
    "打印",  // 41
    "重做",  // 42
    "保存",  // 43
    "全选",  // 44
    "撤销",  // 45
    "我的电脑",  // 46
    "浏览器主页",  // 47
    "关闭窗口",  // 48
    "查找",  // 49
    "最大化",  // 50
    "最小化",  // 51
    "显示桌面",  // 52
    "运行",  // 53
    "宏管理",  // 54
    "选择宏",  // 55
    "SHIFT",  // 56
    "滚轮左倾",  // 57
    "滚轮右倾",  // 58
    "向上滚动",  // 59
    "向下滚动",  // 60
    "连发键",  // 61
    "Windows键",  // 62
    "计算器",  // 63
    "电子邮件",  // 64
    "浏览器收藏夹",  // 65
    "浏览器前进",  // 66
    "浏览器后退",  // 67
    "浏览器停止",  // 68
    "浏览器刷新",  // 69
    "浏览器搜索",  // 70
    "打开驱动程序",  // 71
    "配置文件",  // 72
    "配置文件循环",  // 73
    "上一个配置文件",  // 74
    "下一个配置文件",  // 75
    "启动程序",  // 76
    "禁用按键",  // 77
    "简体中文",  // 78
    "版本",  // 79
    "确定",  // 80
    "应用",  // 81
    "取消",  // 82
    "保存",  // 83
    "重置",  // 84
    "测试重复延迟与速度",  // 85
    "配置",  // 86
    "性能",  // 87
    "背光",  // 88
    "按键设置",  // 89
    "默认",  // 90
    "按键分配",  // 91
    "宏管理器",  // 92
    "回报率",  // 93
    "按键无冲",  // 94
    "重复延迟",  // 95
    "6键",  // 96
    "30键",  // 97
    "慢",  // 98
    "快",  // 99
    "重复速度",  // 100
    "指定字符串",  // 101
    "呼吸",  // 102
    "流动",  // 103
    "跑马灯",  // 104
    "闪烁",  // 105
    "触发",  // 106
    "DPI",  // 107
    "涟漪",  // 108
    "基本颜色",  // 109
    "背光效果",  // 110
    "亮度",  // 111
    "暗",  // 112
    "亮",  // 113
    "速度",  // 114
    "预览",  // 115
    "按键设置",  // 116
    "开",  // 117
    "关",  // 118
    "游戏模式功能",  // 119
    "禁用 Alt + Tab",  // 120
    "禁用 Alt + F4",  // 121
    "禁用 Shift + Tab",  // 122
    "禁用 Windows 键、菜单键",  // 123
    "交换按键(P1 ~ P4 与 F1 ~ F4)",  // 124
    "光影拖尾",  // 125
    "涟漪",  // 126
    "全亮",  // 127
    "呼吸",  // 128
    "七彩循环",  // 129
    "波浪",  // 130
    "十字",  // 131
    "双色背光",  // 132
    "自定义",  // 133
    "流光",  // 134
    "雷达",  // 135
    "警告!",  // 136
    "将当前配置恢复为出厂设置",  // 137
    "确定要将当前配置恢复为出厂设置吗?",  // 138
    "建议在重置配置之前先保存!",  // 139
    "开始录制前,请先选择宏!",  // 140
    "确定要删除所选的宏吗?",  // 141
    "在之前开始录制",  // 142
    "在之后开始录制",  // 143
    "插入延时",  // 144
    "插入鼠标事件",  // 145
    "编辑延时",  // 146
    "删除",  // 147
    "左键",  // 148
    "右键",  // 149
    "中键",  // 150
    "前进键",  // 151
    "后退键",  // 152
    "按下",  // 153
    "弹起",  // 154
    "单击",  // 155
    "新建",  // 156
    "删除",  // 157
    "宏名称",  // 158
    "宏内容",  // 159
    "记录延时",  // 160
    "无延时",  // 161
    "固定延时",  // 162
    "循环次数",  // 163
    "循环直到按键再次按下",  // 164
    "循环直到按键松开",  // 165
    "导入",  // 166
    "导出",  // 167
    "区域",  // 168
    "输入或选择程序",  // 169
    "请输入字符串",  // 170
    "按键",  // 171
    "速度",  // 172
    "次数",  // 173
    "速度(取值范围 1 到 255,数值越小越快)",  // 174
    "次数(取值范围 0 到 255,0:按键松开时结束)",  // 175
    "交换按键(WASD 与方向键)",  // 176
    "(单键)",  // 177
    "此功能需要软件正确设置后才能执行!",  // 178
    "DPI设置",  // 179
    "左键单击",  // 180
    "右键单击",  // 181
    "中键单击",  // 182
    "新建配置文件",  // 183
    "编辑配置文件",  // 184
    "重置配置文件",  // 185
    "从文件导入配置文件",  // 186
    "将配置文件导出到文件",  // 187
    "帮助",  // 188
    "最小化",  // 189
    "关闭",  // 190
    "未连接键盘",  // 191
    "键盘已连接,固件版本",  // 192
    "已找到键盘,但无法打开",  // 193
    "请安装 udev 规则 70-varkel.rules,然后重新插入键盘",  // 194
    "无法写入 %1:%2",  // 195
    "更改已保留,将在下次保存时重新写入。",  // 196
    "请选择其他文件夹后重新保存。",  // 197
    "%1 不是配置文件:%2",  // 198
    "配置文件未被更改。",  // 199
    "文件大小为 %1 字节,配置文件应为 %2 字节",  // 200
    "校验和不符:文件已损坏",  // 201
    "不是普通文件",  // 202
    "没有可打开 %1 的网页浏览器",  // 203
    "请为桌面设置默认网页浏览器,然后重试。",  // 204
    "%1 不是网址",  // 205
    "请将 config.ini 中的 WWW 设为 http 或 https 网址。",  // 206
    // Rows 207 to 209 are kept for texts not written yet.
    "",  // 207
    "",  // 208
    "",  // 209
    // The shortcut dialog's no-modifier switch; the units of the repeat captions.
    "无",  // 210
    "秒",  // 211
    "次/秒",  // 212
    "",  // 213
    "",  // 214
    "",  // 215
    "",  // 216
    "",  // 217
    "",  // 218
    "",  // 219
    // The profile dialog, the text dialog's warning, the repeated-key dialog.
    "新建配置文件",  // 220
    "编辑配置文件",  // 221
    "配置文件名称",  // 222
    "游戏程序",  // 223
    "为配置文件命名（最多 20 个字符），也可以指定它所属的游戏程序。",  // 224
    "此路径下没有文件。再次按“确定”仍会保留它。",  // 225
    "按键",  // 226
    "点击此框，然后按下要重复的按键",  // 227
    "次数",  // 228
    "按键被按下的次数，0 到 255（0：直到松开按键）",  // 229
    // The game profiles: the tray entry and the profile dialog's hint.
    "运行游戏时切换配置文件",  // 230
    "这不是可执行文件:不会监视此游戏。",  // 231
    "此路径没有文件:不会监视此游戏。",  // 232
    "这是文件夹,不是程序:不会监视此游戏。",  // 233
    "此文件不可运行(缺少执行权限):不会监视此游戏。",  // 234
    "这不是完整路径(应以 / 开头):不会监视此游戏。",  // 235
    "Varkel 键盘配置文件 (*.pro)",  // 236
    "程序",  // 237
    "所有文件",  // 238
    "选择程序文件",  // 239
    "开始或停止录制",  // 240
    "开始录制",  // 241
    "停止录制",  // 242
    "开启或关闭记录延时",  // 243
    "权限不足",  // 244
    "文件系统为只读",  // 245
    "磁盘空间已满",  // 246
    "文件或文件夹不存在",  // 247
    "这是一个文件夹",  // 248
    "路径中有一部分不是文件夹",  // 249
    "文件已存在",  // 250
    "磁盘配额已用完",  // 251
    "磁盘读写错误",  // 252
    "不允许此操作",  // 253
    "文件名过长",  // 254
    "最小化(此桌面不支持)",  // 255
};

// Traditional Chinese.
constexpr std::string_view kTraditionalChinese[kLanguageRows] = {
    "繁體中文",  // 0
    "中文(繁體)",  // 1
    "",  // 2
    "微軟正黑體",  // 3
    "Microsoft JhengHei",  // 4
    "設定",  // 5
    "結束",  // 6
    "指定巨集",  // 7
    "多媒體",  // 8
    "DPI切換",  // 9
    "回報率",  // 10
    "文字編輯",  // 11
    "視窗",  // 12
    "左鍵單擊",  // 13
    "右鍵單擊",  // 14
    "中鍵單擊",  // 15
    "雙擊",  // 16
    "鍵盤按鍵",  // 17
    "滑鼠點擊",  // 18
    "單鍵",  // 19
    "瀏覽器上一頁",  // 20
    "瀏覽器下一頁",  // 21
    "開啟播放器",  // 22
    "上一首",  // 23
    "下一首",  // 24
    "播放 / 暫停",  // 25
    "停止",  // 26
    "靜音",  // 27
    "音量 +",  // 28
    "音量 -",  // 29
    "DPI循環",  // 30
    "DPI增加",  // 31
    "DPI減少",  // 32
    "回報率循環",  // 33
    "回報率 +",  // 34
    "回報率 -",  // 35
    "複製",  // 36
    "剪下",  // 37
    "新增",  // 38
    "開啟",  // 39
    "貼上",  // 40
    "列印",  // 41
    "重做",  // 42
    "儲存",  // 43
    "全選",  // 44
    "復原",  // 45
    "我的電腦",  // 46
    "瀏覽器首頁",  // 47
    "關閉視窗",  // 48
    "尋找",  // 49
    "最大化",  // 50
    "最小化",  // 51
    "顯示桌面",  // 52
    "執行",  // 53
    "巨集管理",  // 54
    "選擇巨集",  // 55
    "SHIFT",  // 56
    "滾輪左傾",  // 57
    "滾輪右傾",  // 58
    "向上捲動",  // 59
    "向下捲動",  // 60
    "連發鍵",  // 61
    "Windows鍵",  // 62
    "小算盤",  // 63
    "電子郵件",  // 64
    "瀏覽器我的最愛",  // 65
    "瀏覽器下一頁",  // 66
    "瀏覽器上一頁",  // 67
    "瀏覽器停止",  // 68
    "瀏覽器重新整理",  // 69
    "瀏覽器搜尋",  // 70
    "開啟驅動程式",  // 71
    "設定檔",  // 72
    "設定檔循環",  // 73
    "上一個設定檔",  // 74
    "下一個設定檔",  // 75
    "啟動程式",  // 76
    "停用按鍵",  // 77
    "繁體中文",  // 78
    "版本",  // 79
    "確定",  // 80
    "套用",  // 81
    "取消",  // 82
    "儲存",  // 83
    "重設",  // 84
    "測試重複延遲與速度",  // 85
    "設定檔",  // 86
    "效能",  // 87
    "背光",  // 88
    "按鍵設定",  // 89
    "預設",  // 90
    "按鍵指派",  // 91
    "巨集管理器",  // 92
    "回報率",  // 93
    "按鍵無衝突",  // 94
    "重複延遲",  // 95
    "6鍵",  // 96
    "30鍵",  // 97
    "慢",  // 98
    "快",  // 99
    "重複速度",  // 100
    "指定字串",  // 101
    "呼吸",  // 102
    "流動",  // 103
    "跑馬燈",  // 104
    "閃爍",  // 105
    "觸發",  // 106
    "DPI",  // 107
    "漣漪",  // 108
    "基本顏色",  // 109
    "背光效果",  // 110
    "亮度",  // 111
    "暗",  // 112
    "亮",  // 113
    "速度",  // 114
    "預覽",  // 115
    "按鍵設定",  // 116
    "開",  // 117
    "關",  // 118
    "遊戲模式功能",  // 119
    "停用 Alt + Tab",  // 120
    "停用 Alt + F4",  // 121
    "停用 Shift + Tab",  // 122
    "停用 Windows 鍵、選單鍵",  // 123
    "交換按鍵(P1 ~ P4 與 F1 ~ F4)",  // 124
    "光影拖尾",  // 125
    "漣漪",  // 126
    "全亮",  // 127
    "呼吸",  // 128
    "七彩循環",  // 129
    "波浪",  // 130
    "十字",  // 131
    "雙色背光",  // 132
    "自訂",  // 133
    "流光",  // 134
    "雷達",  // 135
    "警告!",  // 136
    "將目前設定檔還原為出廠設定",  // 137
    "確定要將目前設定檔還原為出廠設定嗎?",  // 138
    "建議在重設設定檔之前先儲存!",  // 139
    "開始錄製前,請先選擇巨集!",  // 140
    "確定要刪除所選的巨集嗎?",  // 141
    "在之前開始錄製",  // 142
    "在之後開始錄製",  // 143
    "插入延遲",  // 144
    "插入滑鼠事件",  // 145
    "編輯延遲",  // 146
    "刪除",  // 147
    "左鍵",  // 148
    "右鍵",  // 149
    "中鍵",  // 150
    "前進鍵",  // 151
    "後退鍵",  // 152
    "按下",  // 153
    "放開",  // 154
    "單擊",  // 155
    "新增",  // 156
    "刪除",  // 157
    "巨集名稱",  // 158
    "巨集內容",  // 159
    "記錄延遲",  // 160
    "無延遲",  // 161
    "固定延遲",  // 162
    "循環次數",  // 163
    "循環直到按鍵再次按下",  // 164
    "循環直到按鍵放開",  // 165
    "匯入",  // 166
    "匯出",  // 167
    "區域",  // 168
    "輸入或選擇程式",  // 169
    "請輸入字串",  // 170
    "按鍵",  // 171
    "速度",  // 172
    "次數",  // 173
    "速度(數值範圍 1 到 255,數值越小越快)",  // 174
    "次數(數值範圍 0 到 255,0:按鍵放開時結束)",  // 175
    "交換按鍵(WASD 與方向鍵)",  // 176
    "(單鍵)",  // 177
    "此功能需要軟體正確設定後才能執行!",  // 178
    "DPI設定",  // 179
    "左鍵單擊",  // 180
    "右鍵單擊",  // 181
    "中鍵單擊",  // 182
    "新增設定檔",  // 183
    "編輯設定檔",  // 184
    "重設設定檔",  // 185
    "從檔案匯入設定檔",  // 186
    "將設定檔匯出到檔案",  // 187
    "說明",  // 188
    "最小化",  // 189
    "關閉",  // 190
    "未連接鍵盤",  // 191
    "鍵盤已連接,韌體版本",  // 192
    "已找到鍵盤,但無法開啟",  // 193
    "請安裝 udev 規則 70-varkel.rules,然後重新插入鍵盤",  // 194
    "無法寫入 %1:%2",  // 195
    "變更已保留,將在下次儲存時重新寫入。",  // 196
    "請選擇其他資料夾後重新儲存。",  // 197
    "%1 不是設定檔:%2",  // 198
    "設定檔未被變更。",  // 199
    "檔案大小為 %1 位元組,設定檔應為 %2 位元組",  // 200
    "檢查碼不符:檔案已損毀",  // 201
    "不是一般檔案",  // 202
    "沒有可開啟 %1 的網頁瀏覽器",  // 203
    "請為桌面設定預設網頁瀏覽器,然後再試一次。",  // 204
    "%1 不是網址",  // 205
    "請將 config.ini 中的 WWW 設為 http 或 https 網址。",  // 206
    // Rows 207 to 209 are kept for texts not written yet.
    "",  // 207
    "",  // 208
    "",  // 209
    // The shortcut dialog's no-modifier switch; the units of the repeat captions.
    "無",  // 210
    "秒",  // 211
    "次/秒",  // 212
    "",  // 213
    "",  // 214
    "",  // 215
    "",  // 216
    "",  // 217
    "",  // 218
    "",  // 219
    // The profile dialog, the text dialog's warning, the repeated-key dialog.
    "新增設定檔",  // 220
    "編輯設定檔",  // 221
    "設定檔名稱",  // 222
    "遊戲程式",  // 223
    "為設定檔命名（最多 20 個字元），也可以指定它所屬的遊戲程式。",  // 224
    "此路徑下沒有檔案。再按一次「確定」仍會保留它。",  // 225
    "按鍵",  // 226
    "點擊此框，然後按下要重複的按鍵",  // 227
    "次數",  // 228
    "按鍵被按下的次數，0 到 255（0：直到放開按鍵）",  // 229
    // The game profiles: the tray entry and the profile dialog's hint.
    "執行遊戲時切換設定檔",  // 230
    "這不是可執行檔:不會監視此遊戲。",  // 231
    "此路徑沒有檔案:不會監視此遊戲。",  // 232
    "這是資料夾,不是程式:不會監視此遊戲。",  // 233
    "此檔案不可執行(缺少執行權限):不會監視此遊戲。",  // 234
    "這不是完整路徑(應以 / 開頭):不會監視此遊戲。",  // 235
    "Varkel 鍵盤設定檔 (*.pro)",  // 236
    "程式",  // 237
    "所有檔案",  // 238
    "選擇程式檔案",  // 239
    "開始或停止錄製",  // 240
    "開始錄製",  // 241
    "停止錄製",  // 242
    "開啟或關閉記錄延遲",  // 243
    "權限不足",  // 244
    "檔案系統為唯讀",  // 245
    "磁碟空間已滿",  // 246
    "檔案或資料夾不存在",  // 247
    "這是一個資料夾",  // 248
    "路徑中有一部分不是資料夾",  // 249
    "檔案已存在",  // 250
    "磁碟配額已用完",  // 251
    "磁碟讀寫錯誤",  // 252
    "不允許此操作",  // 253
    "檔案名稱過長",  // 254
    "最小化(此桌面不支援)",  // 255
};

}  // namespace

// Returns a view of one whole table; nothing is copied, and the view stays valid for the whole run
// because the tables are constants. A row is found by its position alone, and the numbers at the
// line ends are just comments. A row added or removed in the middle of one table therefore shifts
// all later texts of that language against the text identifiers. The same happens when a comma is
// forgotten: C++ joins two neighbouring string literals into one, and the rows after them move up
// by one.
std::span<const std::string_view, kLanguageRows> LanguageTableRows(Language table) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point to
    // a language added without a case here. A new language needs its own array of kLanguageRows
    // rows and a case. The array size catches too many rows at compile time, but not too few: rows
    // missing at the end become empty texts without an error.
    switch (table) {
        // The array converts to the span without a cast because both have the length kLanguageRows
        // in their type; a table of another length would not compile here. Row 5 is "设置" in this
        // table, "設定" in the Traditional Chinese one and "Configuration" in English. Rows 3 and 4
        // are font names and not captions: here they are the Chinese and the Latin name of the
        // same face, so an exact name search can succeed with either.
        case Language::SimplifiedChinese: return kSimplifiedChinese;
        // Rows with equal text in one language may differ in another, so they cannot be merged:
        // rows 7 and 158 are both "Assign Macro" in English, but "指定巨集" and "巨集名稱" here. Texts
        // with %1 or %2, such as rows 195, 198, 200, 203 and 205, need the same placeholders in
        // each table, though their place in the sentence may change, as it does in row 203.
        case Language::TraditionalChinese: return kTraditionalChinese;
        // English leaves the switch to share the return below with values that have no case.
        case Language::English: break;
    }
    // A Language value without a case, for example one cast from a number out of range, also ends
    // here. Callers therefore get a full table for whatever value they pass, and a row number
    // below kLanguageRows can be used on the result without asking which language it is.
    return kEnglish;
}

}  // namespace varkel
