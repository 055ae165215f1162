{ Calls the library through the Pascal unit, one call per line of standard
  input: NAME followed by its arguments. Prints one line per call:
    double HEXBITS | int N | text HEXBYTES COUNT UTF8 | refused EXCEPTION
  so a test can compare every result exactly. Integer arguments are read as
  Int64 and passed to the unit's Int32 parameters with range checks on, as
  the unit asks of hosts; "round VALUE" calls RedivuRound. The table of the
  44 exports is generated from exports/redivu_syst_Kv.exports. }
program redivu_call;

{$MODE OBJFPC}{$H+}{$R+}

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

function IntArgument(Position: Integer): Int64;
begin
  Result := StrToInt64(Words[Position]);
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
    try
      case Words[0] of
      'round': PrintInt(RedivuRound(DoubleArgument(1)));
      {$I redivu_call_table.inc}
      else
        WriteLn('unknown ', Words[0]);
      end;
    except
      on Error: ERangeError do
        WriteLn('refused ', Error.ClassName);
    end;
  end;
end.
