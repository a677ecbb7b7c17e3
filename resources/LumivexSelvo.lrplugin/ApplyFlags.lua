-- Library ▸ Plug-in Extras ▸ Apply Selvo Picks and Rejects: sets Lightroom's pick or reject flag of each selected
-- photo that Selvo picked or rejected, and changes nothing else.

local LrApplication = import "LrApplication"
local LrDialogs = import "LrDialogs"
local LrFileUtils = import "LrFileUtils"
local LrPathUtils = import "LrPathUtils"
local LrTasks = import "LrTasks"

local SelvoFlags = require "SelvoFlags"

local title = "Apply Selvo Picks and Rejects"

local files = {
	parent = function(path)
		return LrPathUtils.parent(path)
	end,
	child = function(folder, name)
		return LrPathUtils.child(folder, name)
	end,
	read = function(path)
		if LrFileUtils.exists(path) ~= "file" then
			return nil
		end
		return LrFileUtils.readFile(path)
	end,
}

LrTasks.startAsyncTask(function()
	local catalog = LrApplication.activeCatalog()
	local photos = catalog:getTargetPhotos()
	local markOf = SelvoFlags.finder(files)
	local changes = {}
	local picks, rejects, unlisted = 0, 0, 0
	for _, photo in ipairs(photos) do
		local mark = markOf(photo:getRawMetadata("path"))
		if not mark then
			unlisted = unlisted + 1
		elseif mark.flag == 1 then
			picks = picks + 1
			table.insert(changes, { photo = photo, flag = 1 })
		elseif mark.flag == -1 then
			rejects = rejects + 1
			table.insert(changes, { photo = photo, flag = -1 })
		end
	end
	if #changes > 0 then
		catalog:withWriteAccessDo(title, function()
			for _, change in ipairs(changes) do
				change.photo:setRawMetadata("pickStatus", change.flag)
			end
		end)
	end
	LrDialogs.message(title, SelvoFlags.summary(picks, rejects, unlisted, #photos), "info")
end)
