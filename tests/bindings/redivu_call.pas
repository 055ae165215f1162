{ Calls the library through the Pascal unit, one call per line of standard
  input: NAME followed by its arguments. Prints one line per call:
    double HEXBITS | int N | text HEXBYTES COUNT UTF8
  so a test can compare every result exactly. }
program redivu_call;

{$MODE OBJFPC}{$H+}

uses
  SysUtils, redivu_syst_Kv;

var
  Words: array of AnsiString;

procedure SplitWords(const Line: AnsiString);
var
  Index, Start: Integer;
begin
  SetLength(Words, 0);
  Index := 1;
  while Index <= Length(Line) do
  begin
    while (Index <= Length(Line)) and (Line[Index] = ' ') do
      Inc(Index);
    Start := Index;
    while (Index <= Length(Line)) and (Line[Index] <> ' ') do
      Inc(Index);
    if Index > Start then
    begin
      SetLength(Words, Length(Words) + 1);
      Words[High(Words)] := Copy(Line, Start, Index - Start);
    end;
  end;
end;

function IntArgument(Position: Integer): Int32;
begin
  Result := StrToInt(Words[Position]);
end;

function DoubleArgument(Position: Integer): Double;
var
  Code: Integer;
begin
  Val(Words[Position], Result, Code);
  if Code <> 0 then
    raise Exception.Create('not a number: ' + Words[Position]);
end;

procedure PrintDouble(Value: Double);
begin
  WriteLn('double ', IntToHex(PInt64(@Value)^, 16));
end;

procedure PrintInt(Value: Int32);
begin
  WriteLn('int ', Value);
end;

procedure PrintText(Text: PAnsiChar);
var
  Index: Integer;
  Bytes: AnsiString;
begin
  if Text = nil then
  begin
    WriteLn('null');
    Exit;
  end;
  Bytes := '';
  Index := 0;
  while Text[Index] <> #0 do
  begin
    Bytes := Bytes + IntToHex(Ord(Text[Index]), 2);
    Inc(Index);
  end;
  WriteLn('text ', Bytes, ' ', PCardinal(Text - SizeOf(Cardinal))^, ' ', RedivuUtf8(Text));
end;

var
  Line: AnsiString;
begin
  while not EOF(Input) do
  begin
    ReadLn(Line);
    SplitWords(Line);
    if Length(Words) = 0 then
      Continue;
    case Words[0] of
    'stdead': PrintDouble(stdead(IntArgument(1)));
    'stdea': PrintInt(stdea(IntArgument(1)));
    'stdnead': PrintText(stdnead(IntArgument(1)));
    'stdnea': PrintInt(stdnea(IntArgument(1)));
    'stdsad': PrintDouble(stdsad(IntArgument(1), DoubleArgument(2)));
    'stdsa': PrintInt(stdsa(IntArgument(1), IntArgument(2)));
    'stdnsad': PrintText(stdnsad(IntArgument(1)));
    'stdnsa': PrintText(stdnsa(IntArgument(1)));
    'stdeb': PrintInt(stdeb(IntArgument(1)));
    'stdneb': PrintText(stdneb(IntArgument(1)));
    'stdsb': PrintInt(stdsb(IntArgument(1), IntArgument(2)));
    'stdnsb': PrintText(stdnsb(IntArgument(1)));
    'stddetail': PrintText(stddetail);
    'stdtitre': PrintText(stdtitre);
    'stdeadouble': PrintDouble(stdeadouble(DoubleArgument(1)));
    'stdneadouble': PrintText(stdneadouble(DoubleArgument(1)));
    'stdsadouble': PrintDouble(stdsadouble(DoubleArgument(1), DoubleArgument(2)));
    'stdnsadouble': PrintText(stdnsadouble(DoubleArgument(1)));
    'stdebdouble': PrintDouble(stdebdouble(DoubleArgument(1)));
    'stdnebdouble': PrintText(stdnebdouble(DoubleArgument(1)));
    'stdsbdouble': PrintDouble(stdsbdouble(DoubleArgument(1), DoubleArgument(2)));
    'stdnsbdouble': PrintText(stdnsbdouble(DoubleArgument(1)));
    'cead': PrintDouble(cead(IntArgument(1)));
    'cea': PrintInt(cea(IntArgument(1)));
    'cnead': PrintText(cnead(IntArgument(1)));
    'cnea': PrintInt(cnea(IntArgument(1)));
    'csad': PrintDouble(csad(IntArgument(1), DoubleArgument(2)));
    'csa': PrintInt(csa(IntArgument(1), IntArgument(2)));
    'cnsad': PrintText(cnsad(IntArgument(1)));
    'cnsa': PrintText(cnsa(IntArgument(1)));
    'ceb': PrintInt(ceb(IntArgument(1)));
    'cneb': PrintText(cneb(IntArgument(1)));
    'csb': PrintInt(csb(IntArgument(1), IntArgument(2)));
    'cnsb': PrintText(cnsb(IntArgument(1)));
    'cdetail': PrintText(cdetail);
    'ctitre': PrintText(ctitre);
    'ceadouble': PrintDouble(ceadouble(DoubleArgument(1)));
    'cneadouble': PrintText(cneadouble(DoubleArgument(1)));
    'csadouble': PrintDouble(csadouble(DoubleArgument(1), DoubleArgument(2)));
    'cnsadouble': PrintText(cnsadouble(DoubleArgument(1)));
    'cebdouble': PrintDouble(cebdouble(DoubleArgument(1)));
    'cnebdouble': PrintText(cnebdouble(DoubleArgument(1)));
    'csbdouble': PrintDouble(csbdouble(DoubleArgument(1), DoubleArgument(2)));
    'cnsbdouble': PrintText(cnsbdouble(DoubleArgument(1)));
    else
      WriteLn('unknown ', Words[0]);
    end;
  end;
end.
