{ redivu_syst_Kv - Pascal declarations of the driver library's 44 exports,
  for Free Pascal and Delphi hosts.

  Calling conventions: on 32-bit Windows the std... functions are stdcall
  and the c... functions cdecl; everywhere else both families use the
  platform's C convention (cdecl).

  Channels are numbered from 0 within each kind; any Int32 is accepted and
  numbers without a row of their own answer with the kind's default row
  (an empty name).

  Texts are PAnsiChar in Windows-1252, NUL-terminated, with their byte count
  as a 32-bit little-endian integer just before the first character. The
  library owns them: never free or write one. Constant texts (stdnead,
  stdnsad, stdneb, stdnsb, stddetail, stdtitre) stay valid while the library
  is loaded; every other text is a copy from a ring inside the library that
  stays intact for at least 4095 further copies: turn what you keep into a
  string with RedivuText. No function changes the FPU control word or raises
  a floating-point exception.

  Writing analog output 0 or binary output 0 drives the CD tray.

  Nothing should reach the library changed. Compile hosts with range checks
  (the R+ switch, or fpc -Cr): an Int64 or Cardinal channel or value outside Int32 then
  raises ERangeError at the call instead of being wrapped (4294967296 would
  become channel 0, the tray). Doubles never convert to Int32 implicitly; use
  RedivuRound, which rounds as the library does. }
unit redivu_syst_Kv;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

interface

const
{$IFDEF MSWINDOWS}
  RedivuLibrary = 'redivu_syst_Kv.dll';
{$ELSE}
{$IFDEF DARWIN}
  { Free Pascal on macOS links libredivu_syst_Kv.dylib (-lredivu_syst_Kv); the
    program finds it through its run path: fpc -k-rpath -k@executable_path }
  RedivuLibrary = 'redivu_syst_Kv';
{$ELSE}
{$IFDEF MACOS}
  RedivuLibrary = 'libredivu_syst_Kv.dylib';  { Delphi for macOS loads it by file name }
{$ELSE}
  RedivuLibrary = 'redivu_syst_Kv';  { links libredivu_syst_Kv.so }
{$ENDIF}
{$ENDIF}
{$ENDIF}

{ Standard-call family (stdcall on 32-bit Windows). Constant texts, except stdnsa. }
function stdead(k: Int32): Double; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog input read }
function stdea(k: Int32): Int32; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog input read, rounded }
function stdnead(k: Int32): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog input name }
function stdnea(k: Int32): Int32; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog input name read as a number }
function stdsad(k: Int32; v: Double): Double; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog output write }
function stdsa(k: Int32; v: Int32): Int32; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog output write, v read unsigned, result rounded }
function stdnsad(k: Int32): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog output name }
function stdnsa(k: Int32): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { analog output name (copy) }
function stdeb(k: Int32): Int32; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { binary input read }
function stdneb(k: Int32): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { binary input name }
function stdsb(k: Int32; v: Int32): Int32; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { binary output write }
function stdnsb(k: Int32): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { binary output name }
function stddetail: PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { detail text }
function stdtitre: PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;  { title text }

{ C-call family: the same operations; every text is a copy. }
function cead(k: Int32): Double; cdecl; external RedivuLibrary;
function cea(k: Int32): Int32; cdecl; external RedivuLibrary;
function cnead(k: Int32): PAnsiChar; cdecl; external RedivuLibrary;
function cnea(k: Int32): Int32; cdecl; external RedivuLibrary;
function csad(k: Int32; v: Double): Double; cdecl; external RedivuLibrary;
function csa(k: Int32; v: Int32): Int32; cdecl; external RedivuLibrary;
function cnsad(k: Int32): PAnsiChar; cdecl; external RedivuLibrary;
function cnsa(k: Int32): PAnsiChar; cdecl; external RedivuLibrary;
function ceb(k: Int32): Int32; cdecl; external RedivuLibrary;
function cneb(k: Int32): PAnsiChar; cdecl; external RedivuLibrary;
function csb(k: Int32; v: Int32): Int32; cdecl; external RedivuLibrary;
function cnsb(k: Int32): PAnsiChar; cdecl; external RedivuLibrary;
function cdetail: PAnsiChar; cdecl; external RedivuLibrary;
function ctitre: PAnsiChar; cdecl; external RedivuLibrary;

{ All-double forms, standard call: channel numbers (and binary values) are
  rounded to the nearest integer, ties to even; binary results read unsigned. }
function stdeadouble(k: Double): Double; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdneadouble(k: Double): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdsadouble(k: Double; v: Double): Double; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdnsadouble(k: Double): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdebdouble(k: Double): Double; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdnebdouble(k: Double): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdsbdouble(k: Double; v: Double): Double; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;
function stdnsbdouble(k: Double): PAnsiChar; {$IFDEF WIN32}stdcall;{$ELSE}cdecl;{$ENDIF} external RedivuLibrary;

{ All-double forms, C call. }
function ceadouble(k: Double): Double; cdecl; external RedivuLibrary;
function cneadouble(k: Double): PAnsiChar; cdecl; external RedivuLibrary;
function csadouble(k: Double; v: Double): Double; cdecl; external RedivuLibrary;
function cnsadouble(k: Double): PAnsiChar; cdecl; external RedivuLibrary;
function cebdouble(k: Double): Double; cdecl; external RedivuLibrary;
function cnebdouble(k: Double): PAnsiChar; cdecl; external RedivuLibrary;
function csbdouble(k: Double; v: Double): Double; cdecl; external RedivuLibrary;
function cnsbdouble(k: Double): PAnsiChar; cdecl; external RedivuLibrary;

{ A text of the library as a string: Windows-1252 decoded, the five bytes
  that Windows-1252 leaves undefined becoming U+FFFD. Nil gives ''. }
function RedivuText(Text: PAnsiChar): UnicodeString;

{ The same text encoded as UTF-8, e.g. for a UTF-8 terminal. }
function RedivuUtf8(Text: PAnsiChar): UTF8String;

{ A Double as an Int32 the way the library converts one: to nearest, ties to
  even (2.5 -> 2, 3.5 -> 4, -0.5 -> 0), whatever the FPU rounding mode. NaN,
  infinities and values that do not round into Int32 raise ERangeError, where
  the library would quietly give -2147483648. }
function RedivuRound(Value: Double): Int32;

implementation

uses
  SysUtils;

const
  ReplacementCharacter = $FFFD;
  { Windows-1252 $80..$9F, the only range where it differs from Latin-1. }
  HighControlRange: array[$80..$9F] of Word = (
    $20AC, ReplacementCharacter, $201A, $0192, $201E, $2026, $2020, $2021,
    $02C6, $2030, $0160, $2039, $0152, ReplacementCharacter, $017D, ReplacementCharacter,
    ReplacementCharacter, $2018, $2019, $201C, $201D, $2022, $2013, $2014,
    $02DC, $2122, $0161, $203A, $0153, ReplacementCharacter, $017E, $0178);

function RedivuText(Text: PAnsiChar): UnicodeString;
var
  Index, Length: Integer;
  Code: Byte;
begin
  Result := '';
  if Text = nil then
    Exit;
  Length := 0;
  while Text[Length] <> #0 do
    Inc(Length);
  SetLength(Result, Length);
  for Index := 0 to Length - 1 do
  begin
    Code := Ord(Text[Index]);
    if (Code >= Low(HighControlRange)) and (Code <= High(HighControlRange)) then
      Result[Index + 1] := WideChar(HighControlRange[Code])
    else
      Result[Index + 1] := WideChar(Code);
  end;
end;

function RedivuUtf8(Text: PAnsiChar): UTF8String;
begin
  Result := UTF8Encode(RedivuText(Text));
end;

const
  ExponentBits = $7FF;        { all ones: NaN or an infinity }
  ExponentShift = 52;
  { Int32 holds exactly the doubles that round, ties to even, into
    [LowestRounded, HighestRounded). }
  LowestRounded = -2147483648.5;
  HighestRounded = 2147483647.5;

function RedivuRound(Value: Double): Int32;
var
  Whole, Rest: Double;
begin
  { The exponent is read from the bits: no floating-point comparison with a NaN. }
  if (PUInt64(@Value)^ shr ExponentShift) and ExponentBits = ExponentBits then
    raise ERangeError.Create('RedivuRound: NaN or an infinity has no nearest Int32');
  if (Value < LowestRounded) or (Value >= HighestRounded) then
    raise ERangeError.CreateFmt('RedivuRound: %g does not round into Int32 (-2147483648 to 2147483647)', [Value]);
  { Inside this range Int, the subtraction and the halving are exact. }
  Whole := Int(Value);
  Rest := Value - Whole;
  if (Abs(Rest) > 0.5) or ((Abs(Rest) = 0.5) and (Frac(Whole / 2) <> 0)) then
  begin
    if Value < 0 then
      Whole := Whole - 1
    else
      Whole := Whole + 1;
  end;
  Result := Trunc(Whole);
end;

end.
