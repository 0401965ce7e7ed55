; The installer of the Windows program, made by build-windows.sh (from the program folder, which
; is the current folder):
;   makensis -NOCD -INPUTCHARSET UTF8 -DVERSION=1.0 -DOUTFILE=setup.exe -DICON=ustoyan.ico
;            -DFILES=files.nsh -DUNFILES=unfiles.nsh -DFILELIST=ustoyan-files.txt
;            -DRUNNING_MARK=Global\Ustoyan.Running ustoyan.nsi
; FILES installs the folder's files one by one and UNFILES removes exactly those (then the folders
; they made, if empty): the installer and the uninstaller touch no file they did not bring.
; Installs for all users under Program Files (bin\ the programs, share\ustoyan\Bd the data folder
; template), a Start-menu entry and an uninstaller listed in "Programs and Features"; /S installs
; and uninstalls silently. Each user's data (%LOCALAPPDATA%\ustoyan) is never touched.
;
; A folder chosen with /D= (or on the folder page) that holds files of its own gets the program in
; a folder Ustoyan inside it. The installer refuses, with these exit codes in silent mode:
;   3  a copy of the program or of ustoyan-bd.exe is running (the uninstaller too);
;   4  Windows older than 10 1809 (build 17763) or not 64-bit, where the program cannot start;
;   5  the folder and its Ustoyan both hold files that are not this program's.
Unicode true
; A 64-bit installer: it runs where the program runs, a 32-bit one would need WoW64 (wine32).
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "WinVer.nsh"
!include "x64.nsh"

!define PRODUCT "Устоянь"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ustoyan"
; Written at install, listing the files installed; its presence marks the folder as this program's.
!define MARKER "ustoyan-files.txt"
!define EXIT_RUNNING 3
!define EXIT_OLD_WINDOWS 4
!define EXIT_FOREIGN_FOLDER 5

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Ustoyan"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Ustoyan"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; ---------------------------------------------------------------------------------------------
; A running copy: the program and the tool hold a named mutex while they run. A name that exists
; but cannot be opened (another user's copy) counts as running, and so does any answer other
; than "no such name": the check fails closed.
!macro RefuseWhileRunning un
Function ${un}RefuseWhileRunning
  retry:
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0 ?e'
  Pop $1
  ${If} $0 != 0
    System::Call 'kernel32::CloseHandle(p r0)'
  ${ElseIf} $1 = 2
    Return
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Программа «${PRODUCT}» сейчас работает (её окно или ustoyan-bd.exe), и её файлы нельзя заменить.$\r$\n$\r$\nЗакройте программу и попробуйте ещё раз." /SD IDCANCEL IDRETRY retry
  SetErrorLevel ${EXIT_RUNNING}
  Quit
FunctionEnd
!macroend
!insertmacro RefuseWhileRunning ""
!insertmacro RefuseWhileRunning "un."

Function .onInit
  StrCpy $0 "new enough"
  ${IfNot} ${RunningX64}
    StrCpy $0 "too old"
  ${EndIf}
  ${IfNot} ${AtLeastWin10}
    StrCpy $0 "too old"
  ${EndIf}
  ${IfNot} ${AtLeastBuild} 17763
    StrCpy $0 "too old"
  ${EndIf}
  ${If} $0 == "too old"
    MessageBox MB_ICONSTOP "Программе «${PRODUCT}» нужна 64-разрядная Windows 10 версии 1809 или более новая (или Windows 11).$\r$\n$\r$\nНа этом компьютере программа не запустится, поэтому установка отменена." /SD IDOK
    SetErrorLevel ${EXIT_OLD_WINDOWS}
    Quit
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  Call RefuseWhileRunning
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  Call un.RefuseWhileRunning
FunctionEnd

; ---------------------------------------------------------------------------------------------
; The folder: $R0 becomes "free" (missing or empty), "ours" (this program is installed there) or
; "other" (it holds anything else).
Function FolderKind
  StrCpy $R0 "free"
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    ${If} ${FileExists} "$INSTDIR"
      StrCpy $R0 "other" ; a file of that name
    ${EndIf}
    Return
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${MARKER}"
    StrCpy $R0 "ours"
    Return
  ${EndIf}
  ; An installation by an earlier installer, which wrote no list.
  ${If} ${FileExists} "$INSTDIR\bin\ustoyan.exe"
  ${AndIf} ${FileExists} "$INSTDIR\share\ustoyan\Bd\*.*"
  ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
    StrCpy $R0 "ours"
    Return
  ${EndIf}
  FindFirst $R1 $R2 "$INSTDIR\*.*"
  ${DoWhile} $R2 != ""
    ${If} $R2 != "."
    ${AndIf} $R2 != ".."
      StrCpy $R0 "other"
      ${Break}
    ${EndIf}
    FindNext $R1 $R2
  ${Loop}
  FindClose $R1
FunctionEnd

; Settles $INSTDIR: a folder holding other files gets the program in its subfolder Ustoyan; $R0
; is "other" when that one holds other files as well.
Function SettleFolder
  Call FolderKind
  ${If} $R0 == "other"
    StrCpy $R3 $INSTDIR 1 -1
    ${If} $R3 == "\"
      StrCpy $INSTDIR "$INSTDIRUstoyan"
    ${Else}
      StrCpy $INSTDIR "$INSTDIR\Ustoyan"
    ${EndIf}
    Call FolderKind
  ${EndIf}
FunctionEnd

Function FolderPageLeave
  StrCpy $R4 $INSTDIR
  Call SettleFolder
  ${If} $R0 == "other"
    MessageBox MB_ICONSTOP "В папке «$R4» и в папке «$INSTDIR» уже есть другие файлы.$\r$\n$\r$\nВыберите пустую папку или папку, в которую «${PRODUCT}» уже установлена." /SD IDOK
    StrCpy $INSTDIR $R4
    Abort
  ${EndIf}
  ${If} $INSTDIR != $R4
    MessageBox MB_OKCANCEL|MB_ICONINFORMATION "В папке «$R4» уже есть другие файлы; они останутся как есть.$\r$\n$\r$\nПрограмма будет установлена в папку «$INSTDIR»." /SD IDOK IDOK +3
    StrCpy $INSTDIR $R4
    Abort
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------------------------

Section "Install"
  ; The program may have been started, or the folder filled, while the pages were shown.
  Call RefuseWhileRunning
  Call SettleFolder
  ${If} $R0 == "other"
    MessageBox MB_ICONSTOP "В папке «$INSTDIR» уже есть другие файлы, установка отменена.$\r$\n$\r$\nВыберите пустую папку или папку, в которую «${PRODUCT}» уже установлена." /SD IDOK
    SetErrorLevel ${EXIT_FOREIGN_FOLDER}
    Quit
  ${EndIf}
  ; A reinstallation overwrites the program's files. Nothing found in the folder is run (not even
  ; an uninstaller there: this installer runs as an administrator, the folder may be writable by
  ; others) and nothing is deleted by a list read from it.
  SetOutPath "$INSTDIR"
  File "/oname=${MARKER}" "${FILELIST}"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\bin\ustoyan.exe" "" "$INSTDIR\bin\ustoyan.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Ustoyan"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\ustoyan.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The Start-menu entry and the listing belong to the installation they name.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
