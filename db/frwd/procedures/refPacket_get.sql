select packet_id, packet_rshort, packet_eshort, packet_rname, packet_ename, packet_nativeCode, archive_sign
from vrefPacket
where packet_id = @packet_id;
-- One record of the book with the names it shows.
-- @param @packet_id int
-- @resultset
-- @column packet_id int
-- @column packet_rshort nvarchar(32)
-- @column packet_eshort nvarchar(32)
-- @column packet_rname nvarchar(255)
-- @column packet_ename nvarchar(255)
-- @column packet_nativeCode nvarchar(20)
-- @column archive_sign char(1)
